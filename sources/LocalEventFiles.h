#pragma once

#include "sources/LoadProgress.h"
#include "sources/LoadedEvents.h"
#include "sources/LocalFilesUi.h"

#include <QString>
#include <QStringList>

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
    // PlatformError, a cancelled load LoadCancelled; the lines of the files
    // before it stay loaded.
    bool LoadLocalFiles(LoadProgress& progress = LoadProgress::none());

    // How the local list orders its names: by name, letter case ignored.
    static bool listsBefore(const QString& name, const QString& other);

    // The event log files that paths stand for, each path a file or a folder
    // of them, in the order the local list would show them.
    static QStringList eventLogFilesOf(const QStringList& paths);

    // Reads the files, in order, appending their lines to LoadedLines and
    // counting them in LoadedFileCount, which starts at 0. A file that cannot
    // be read throws PlatformError, a cancelled load LoadCancelled; the files
    // before it stay loaded.
    static void loadFiles(const QStringList& paths, LoadedEvents& loaded,
                          LoadProgress& progress = LoadProgress::none());

private:
    LocalFilesUi& ui_;
    LoadedEvents& loaded_;
};
