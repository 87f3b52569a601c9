#pragma once

#include "sources/CertificateTrust.h"
#include "sources/HttpClient.h"
#include "sources/LoadedEvents.h"
#include "sources/RemoteFilesUi.h"

#include <QString>

// The days a server offers through its LogsEvent interface: checking the
// connection fields, listing the days, and fetching the selected ones.
class RemoteEventFiles {
public:
    RemoteEventFiles(RemoteFilesUi& ui, LoadedEvents& loaded, CertificateTrust& trust,
                     HttpOptions options = {});

    // False after showing the message of the first blank field.
    bool CheckRemoteFields();
    // Replaces the remote list by the days the server lists, or shows why not.
    // Throws LoadCancelled when progress tells so, with the list left empty.
    void RemoteGetBtnClick(LoadProgress& progress = LoadProgress::none());
    // True when every selected day was fetched into LoadedLines. The first
    // failure ends the fetch, and so does a cancel, which throws
    // LoadCancelled; the days before it stay loaded and counted.
    bool LoadRemoteFiles(LoadProgress& progress = LoadProgress::none());

    // Lives as long as the dialog: it keeps the cookies between requests.
    HttpClient HTTP1;

private:
    QString failureText(const LineList& response) const;

    RemoteFilesUi& ui_;
    LoadedEvents& loaded_;
};
