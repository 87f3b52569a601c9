#pragma once

#include "sources/LoadedEvents.h"
#include "sources/LocalFilesUi.h"

#include <QString>

// The daily event log files of a local folder: where the folder picker
// starts, listing a folder's files, and reading the selected ones.
class LocalEventFiles {
public:
    static inline const QString FilePattern = QStringLiteral("EventLog*.txt");

    LocalEventFiles(LocalFilesUi& ui, LoadedEvents& loaded)
        : ui_(ui)
        , loaded_(loaded) {}

    // The folder last chosen with the picker, as the picker returned it.
    QString LastFolder;

    QString InitialLogFolder() const;
    void ListLogFolder(const QString& Folder);
    // False when nothing was selected. A file that cannot be read throws
    // PlatformError; the lines of the files before it stay loaded.
    bool LoadLocalFiles();

private:
    LocalFilesUi& ui_;
    LoadedEvents& loaded_;
};
