/*
 * Asks a server for its list of days and for the text of chosen days, by HTTP POST. listDays()
 * turns each date into a name like that of a local log file, and LoadRemoteFiles() cuts the date
 * out of that name again for its request, so the two must agree on the name's form. Days are
 * fetched one after another, and the first that fails ends the load with the earlier ones kept.
 * The failures caught here come back as text in the result.
 */
#include "sources/RemoteEventFiles.h"

#include "platform/Logging.h"
#include "platform/StrToIntDef.h"
#include "sources/LoadLimits.h"
#include "sources/LocalEventFiles.h"
#include "sources/ResponseText.h"
#include "sources/ResponseValues.h"
#include "sources/ServiceUrl.h"

#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>

namespace {

// Compared with letter case, so "OK" or "ok" in an answer counts as a failure.
const QString ResultOk = QStringLiteral("Ok");

// Blank as the field check sees it: nothing but spaces and control characters.
bool isBlank(const QString& text) {
    // An empty text is blank too, and so is one of tabs or line breaks. A no-break space (U+00A0)
    // is above the limit and counts as content.
    for (QChar c : text)
        if (c.unicode() > u' ')
            return false;
    return true;
}

QString couldNotConnect(const QString& url) {
    return QStringLiteral("Could not connect to ") + url;
}

// The password is no part of the address, which is logged and shown in messages; it travels in the
// fields of each request.
QString urlOf(const RemoteConnection& c) {
    return serviceUrl(c.ip, c.port, c.path);
}

// The message for a response without Result "Ok": the server's Error text,
// or, when it gave none, that it reported a failure.
QString failureText(const LineList& response) {
    // The server's own words come first. Without them a Result such as "Denied" is quoted, and an
    // empty answer, which has neither value, gets the general sentence.
    const QString error = responseValue(response, u"Error");
    if (!error.isEmpty())
        return error;
    const QString result = responseValue(response, u"Result");
    if (result.isEmpty())
        return QStringLiteral("The server reported a failure");
    return QStringLiteral("The server reported a failure (Result: %1)").arg(result);
}

} // namespace

// Gives the message for the first blank field, in the order address, port, password, or an empty
// text when the request can be made. The path is not checked.
QString CheckRemoteFields(const RemoteConnection& connection) {
    if (isBlank(connection.ip))
        return QStringLiteral("No IP specified");
    if (isBlank(connection.port))
        return QStringLiteral("No File Port specified");
    if (isBlank(connection.password))
        return QStringLiteral("No API Password specified");
    return {};
}

RemoteEventFiles::RemoteEventFiles(CertificateTrust& trust, HttpOptions options)
    : HTTP1(trust, std::move(options)) {}

// On failure the list carries error, perhaps with detail, and no entries; the entries are built
// only after the error check.
DayList RemoteEventFiles::listDays(const RemoteConnection& connection, LoadReport& report) {
    report.showStatus(QStringLiteral(" Retrieving event log list ..."));
    const QString url = urlOf(connection);
    QElapsedTimer clock;
    clock.start();
    qCInfo(lcRemote) << "listing days at" << url;

    DayList list;
    LineList response;
    try {
        report.reading(QStringLiteral("the list of days"), 0, 1);
        HttpResponse answer = HTTP1.Post(url,
                                         {QStringLiteral("Command=LogsEvent"),
                                          QStringLiteral("Password=") + connection.password},
                                         report);
        response = responseLines(answer.contentType, std::move(answer.body));
        // Result is judged first, so that a refusal shows the server's reason and not a complaint
        // about the count. Files is checked before anything is reserved by it: 100000 days pass,
        // 100001 do not.
        if (responseValue(response, u"Result") != ResultOk)
            list.error = failureText(response);
        else if (StrToIntDef(responseValue(response, u"Files"), 0) > MaxListedDays)
            list.error = QStringLiteral("The server's list of days is malformed: it names more "
                                        "than %1 days.")
                             .arg(MaxListedDays);
    } catch (const HttpAnswerTooLarge&) {
        list.error = QStringLiteral("The server's list of days is too large.");
    } catch (const HttpError& e) {
        list.error = couldNotConnect(url);
        list.detail = e.text();
    } catch (const std::bad_alloc&) {
        list.error =
            QStringLiteral("The server's list of days is too large for the memory available.");
    }
    if (!list.error.isEmpty()) {
        qCWarning(lcRemote) << "listing days at" << url << "failed:" << list.error << list.detail;
        return list;
    }

    // A count that is missing or not a number becomes 0, which gives an empty list and no error.
    const int files = StrToIntDef(responseValue(response, u"Files"), 0);
    const std::vector<QString> dates = numberedValues(response, u"Date", files);
    list.entries.reserve(files);
    // The date "2024-05-17" becomes "EventLog2024-05-17.txt". LoadRemoteFiles() relies on the
    // eight letters in front and on a date of ten characters.
    for (const QString& date : dates)
        list.entries.append(QStringLiteral("EventLog") + date + QStringLiteral(".txt"));
    // The order of the local list, so that days and files stand alike.
    std::stable_sort(list.entries.begin(), list.entries.end(), LocalEventFiles::listsBefore);
    qCInfo(lcRemote) << "listed" << files << "days at" << url << "in" << clock.elapsed() << "ms";
    return list;
}

LoadResult RemoteEventFiles::LoadRemoteFiles(const RemoteConnection& connection,
                                             const QStringList& entries, LoadReport& report) {
    const QString url = urlOf(connection);
    QElapsedTimer clock;
    clock.start();
    qCInfo(lcRemote) << "fetching" << entries.size() << "days from" << url;

    LoadResult result;
    LoadedEvents& loaded = result.events;
    loaded.remote = true;
    qint64 bytes = 0;
    const int selected = int(entries.size());
    // The days' text leaves memory for one file of this load's own.
    std::shared_ptr<ScratchFile> scratch;
    for (const QString& entry : entries) {
        report.showStatus(QStringLiteral(" Retrieving ") + entry + QStringLiteral(" ..."));
        // The count of loaded days is also this entry's index, because each earlier entry either
        // raised it or ended the loop.
        report.reading(entry, loaded.LoadedFileCount, selected);
        // Skips the 8 letters of "EventLog" and takes the 10 characters of the date:
        // "EventLog2024-05-17.txt" gives "2024-05-17".
        const QString date = entry.mid(8, 10);

        LineList response;
        qint64 dayBytes = 0;
        try {
            // The answer goes to the scratch file as it arrives.
            StoredResponse stored(scratch);
            const HttpResponse answer = HTTP1.Post(
                url,
                {QStringLiteral("Command=LogsEvent"),
                 QStringLiteral("Password=") + connection.password, QStringLiteral("Date=") + date},
                report, stored);
            // stored ends with the try block, so its size and its lines are taken over into
            // variables that live on.
            dayBytes = stored.size();
            response = stored.lines(answer.contentType);
        } catch (const HttpAnswerTooLarge&) {
            // The server did answer, so this gets a message of its own with the client's limit in
            // it, not the one about a failed connection.
            result.error = QStringLiteral("The answer for %1 is too large: more than %2.")
                               .arg(date, QLocale().formattedDataSize(HTTP1.maxAnswerBytes(), 1,
                                                                      QLocale::DataSizeSIFormat));
            break;
        } catch (const HttpError& e) {
            result.error = couldNotConnect(url);
            result.detail = QStringLiteral("%1: %2").arg(date, e.text());
            break;
        } catch (const PlatformError& e) { // the scratch file
            result.error = e.text();
            result.detail = e.detail();
            break;
        } catch (const std::bad_alloc&) {
            result.error = tooLargeForMemoryText(loaded.LoadedFileCount, selected, bytes);
            break;
        }
        // Without Result "Ok" the answer is no day's data, whether or not
        // it says why (an empty answer included).
        if (responseValue(response, u"Result") != ResultOk) {
            result.error = failureText(response);
            result.detail = QStringLiteral("The answer for %1 has no Result \"Ok\".").arg(date);
            break;
        }
        // The first line is the Result line of a well-formed answer.
        try {
            // An answer with Result "Ok" has at least that one line, so the count cannot be
            // negative. Of 501 lines, the 500 from index 1 on are appended; an answer of one line
            // adds none but still counts as a day.
            loaded.LoadedLines.append(response, 1, response.count() - 1);
            loaded.parts.push_back({entry, response.count() - 1, dayBytes});
        } catch (const std::bad_alloc&) {
            result.error = tooLargeForMemoryText(loaded.LoadedFileCount, selected, bytes);
            break;
        }
        // Raised only after the lines and the part are in place, so a message about running out of
        // memory does not count the day that failed.
        ++loaded.LoadedFileCount;
        bytes += dayBytes;
        qCInfo(lcRemote) << "fetched" << date << dayBytes << "bytes," << response.count() - 1
                         << "lines";
    }
    if (result.failed())
        qCWarning(lcRemote) << "fetch from" << url << "failed after" << loaded.LoadedFileCount
                            << "of" << selected << "days:" << result.error << result.detail;
    else
        qCInfo(lcRemote) << "fetched" << selected << "days," << bytes << "bytes in"
                         << clock.elapsed() << "ms";
    return result;
}

// source and its client must not be null. The source is attached after a failed load as well, so
// that the days loaded before the failure can be asked for again.
LoadResult fetchDays(const std::shared_ptr<const RemoteSource>& source, const QStringList& entries,
                     LoadReport& report) {
    LoadResult result = source->client->LoadRemoteFiles(source->connection, entries, report);
    result.events.source = source;
    return result;
}
