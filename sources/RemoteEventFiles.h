#pragma once

#include "sources/CertificateTrust.h"
#include "sources/HttpClient.h"
#include "sources/LoadReport.h"
#include "sources/LoadedEvents.h"

#include <QString>
#include <QStringList>
#include <memory>

// The connection fields of the remote page, exactly as typed.
struct RemoteConnection {
    QString ip;
    QString port;
    QString path;
    QString password;
};

// The message of the first blank field (address, port, password), or the
// empty text when the request may go out. The API path is not checked.
QString CheckRemoteFields(const RemoteConnection& connection);

// The days a server lists, as entries of the remote list in the order it
// shows them, or the message to show and its cause.
struct DayList {
    QStringList entries;
    QString error;
    QString detail;
};

// The days a server offers through its LogsEvent interface: listing them and
// fetching the selected ones. Plain values in and out, run on any thread,
// one request at a time.
class RemoteEventFiles {
public:
    explicit RemoteEventFiles(CertificateTrust& trust, HttpOptions options = {});

    // Asks the server which days it holds. The fields have passed
    // CheckRemoteFields.
    DayList listDays(const RemoteConnection& connection, LoadReport& report = LoadReport::none());

    // Fetches the days of the entries, in order, into the result's lines,
    // counting them. The first failure ends the fetch with its message; the
    // days before it stay in the result. Throws WorkCancelled once report
    // tells so. The fields have passed CheckRemoteFields.
    LoadResult LoadRemoteFiles(const RemoteConnection& connection, const QStringList& entries,
                               LoadReport& report = LoadReport::none());

    // Lives as long as the dialog, or the lines a load of it fetched: it keeps
    // the cookies between requests.
    HttpClient HTTP1;
};

// The server a remote load asked, as it asked it: the client (its cookies, the
// certificates it trusts) and the connection fields. The load's lines carry it,
// so that a day is asked for again the same way, from any thread.
struct RemoteSource {
    std::shared_ptr<RemoteEventFiles> client;
    RemoteConnection connection;
};

// Fetches the days of the entries from source as LoadRemoteFiles does; the
// result's lines carry source.
LoadResult fetchDays(const std::shared_ptr<const RemoteSource>& source, const QStringList& entries,
                     LoadReport& report = LoadReport::none());
