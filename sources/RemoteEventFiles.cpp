#include "sources/RemoteEventFiles.h"

#include "platform/StrToIntDef.h"
#include "sources/LoadLimits.h"
#include "sources/ResponseText.h"
#include "sources/ResponseValues.h"
#include "sources/ServiceUrl.h"

#include <QLocale>

namespace {

const QString ResultOk = QStringLiteral("Ok");

// Blank as the field check sees it: nothing but spaces and control characters.
bool isBlank(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > u' ')
            return false;
    return true;
}

QString couldNotConnect(const QString& url) {
    return QStringLiteral("Could not connect to ") + url;
}

} // namespace

RemoteEventFiles::RemoteEventFiles(RemoteFilesUi& ui, LoadedEvents& loaded, CertificateTrust& trust,
                                   HttpOptions options)
    : HTTP1(
          trust,
          [this](const HttpCertificate& certificate, bool changed) {
              ui_.showNormalCursor();
              const bool trusted = ui_.trustCertificate(certificate, changed);
              ui_.showBusyCursor();
              return trusted;
          },
          std::move(options))
    , ui_(ui)
    , loaded_(loaded) {}

bool RemoteEventFiles::CheckRemoteFields() {
    QString message;
    if (isBlank(ui_.ipAddressText()))
        message = QStringLiteral("No IP specified");
    else if (isBlank(ui_.filePortText()))
        message = QStringLiteral("No File Port specified");
    else if (isBlank(ui_.apiPasswordText()))
        message = QStringLiteral("No API Password specified");
    if (message.isEmpty())
        return true;
    ui_.showError(message);
    return false;
}

// The message for a response without Result "Ok": the server's Error text,
// or, when it gave none, that it reported a failure.
QString RemoteEventFiles::failureText(const LineList& response) const {
    const QString error = responseValue(response, u"Error");
    if (!error.isEmpty())
        return error;
    const QString result = responseValue(response, u"Result");
    if (result.isEmpty())
        return QStringLiteral("The server reported a failure");
    return QStringLiteral("The server reported a failure (Result: %1)").arg(result);
}

void RemoteEventFiles::RemoteGetBtnClick(LoadProgress& progress) {
    ui_.clearRemoteFiles();
    ui_.setStatusText(QString());
    if (!CheckRemoteFields())
        return;
    const QString ip = ui_.ipAddressText();
    const QString port = ui_.filePortText();
    const QString path = ui_.apiPathText();
    const QString password = ui_.apiPasswordText();

    ui_.setStatusText(QStringLiteral(" Retrieving event log list ..."));
    ui_.showBusyCursor();
    const QString url = serviceUrl(ip, port, path);

    LineList response;
    QString failure;
    try {
        progress.reading(QStringLiteral("the list of days"), 0, 1);
        HttpResponse answer = HTTP1.Post(
            url, {QStringLiteral("Command=LogsEvent"), QStringLiteral("Password=") + password},
            progress);
        response = responseLines(answer.contentType, std::move(answer.body));
        if (responseValue(response, u"Result") != ResultOk)
            failure = failureText(response);
        else if (StrToIntDef(responseValue(response, u"Files"), 0) > MaxListedDays)
            failure = QStringLiteral("The server's list of days is malformed: it names more "
                                     "than %1 days.")
                          .arg(MaxListedDays);
    } catch (const LoadCancelled&) {
        ui_.showNormalCursor();
        ui_.setStatusText(QString());
        throw;
    } catch (const HttpAnswerTooLarge&) {
        failure = QStringLiteral("The server's list of days is too large.");
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("The server's list of days is too large for the memory available.");
    } catch (...) {
        failure = couldNotConnect(url);
    }
    if (!failure.isEmpty()) {
        ui_.showNormalCursor();
        ui_.setStatusText(QString());
        ui_.showError(failure);
        return;
    }

    const int files = StrToIntDef(responseValue(response, u"Files"), 0);
    for (int i = 1; i <= files; ++i)
        ui_.addRemoteFile(QStringLiteral("EventLog") +
                          responseValue(response, QStringLiteral("Date%1").arg(i)) +
                          QStringLiteral(".txt"));
    ui_.showNormalCursor();
    ui_.ShowSelectionCount();
}

bool RemoteEventFiles::LoadRemoteFiles(LoadProgress& progress) {
    loaded_.LoadedLines.clear();
    if (ui_.remoteSelectedCount() == 0) {
        ui_.showError(QStringLiteral("No files selected"));
        return false;
    }
    if (!CheckRemoteFields())
        return false;
    const QString password = ui_.apiPasswordText();
    const QString url = serviceUrl(ui_.ipAddressText(), ui_.filePortText(), ui_.apiPathText());

    ui_.showBusyCursor();
    QString error;
    loaded_.LoadedFileCount = 0;
    qint64 bytes = 0;
    const int selected = ui_.remoteSelectedCount();
    for (int i = 0; i < ui_.remoteFileCount(); ++i) {
        if (!ui_.isRemoteFileSelected(i))
            continue;
        const QString entry = ui_.remoteFile(i);
        ui_.setStatusText(QStringLiteral(" Retrieving ") + entry + QStringLiteral(" ..."));
        progress.reading(entry, loaded_.LoadedFileCount, selected);
        const QString date = entry.mid(8, 10);

        LineList response;
        qint64 dayBytes = 0;
        try {
            HttpResponse answer =
                HTTP1.Post(url,
                           {QStringLiteral("Command=LogsEvent"),
                            QStringLiteral("Password=") + password, QStringLiteral("Date=") + date},
                           progress);
            dayBytes = answer.body.size();
            // The lines are cut in the body's own memory where the charset allows.
            response = responseLines(answer.contentType, std::move(answer.body));
        } catch (const LoadCancelled&) {
            ui_.showNormalCursor();
            ui_.ShowSelectionCount();
            throw;
        } catch (const HttpAnswerTooLarge&) {
            error = QStringLiteral("The answer for %1 is too large: more than %2.")
                        .arg(date, QLocale().formattedDataSize(HTTP1.maxAnswerBytes(), 1,
                                                                QLocale::DataSizeSIFormat));
            break;
        } catch (const std::bad_alloc&) {
            error = tooLargeForMemoryText(loaded_.LoadedFileCount, selected, bytes);
            break;
        } catch (...) {
            error = couldNotConnect(url);
            break;
        }
        // Without Result "Ok" the answer is no day's data, whether or not
        // it says why (an empty answer included).
        if (responseValue(response, u"Result") != ResultOk) {
            error = failureText(response);
            break;
        }
        // The first line is the Result line of a well-formed answer.
        try {
            loaded_.LoadedLines.append(response, 1, response.count() - 1);
        } catch (const std::bad_alloc&) {
            error = tooLargeForMemoryText(loaded_.LoadedFileCount, selected, bytes);
            break;
        }
        ++loaded_.LoadedFileCount;
        bytes += dayBytes;
    }
    ui_.showNormalCursor();

    if (error.isEmpty())
        return true;
    ui_.ShowSelectionCount();
    ui_.showError(error);
    return false;
}
