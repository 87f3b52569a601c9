#pragma once

#include "platform/WorkProgress.h"
#include "sources/LoadedEvents.h"

#include <QString>
#include <QStringList>

// The daily event log files of a local folder: where the folder picker
// starts, listing a folder's files, and reading the selected ones. Plain
// values in and out, so the listing and the load run on any thread.
namespace LocalEventFiles {

inline const QString FilePattern = QStringLiteral("EventLog*.txt");

// The folder the picker starts in: the one last chosen, else the default
// log folder, else the program's own folder when that does not exist.
QString InitialLogFolder(const QString& LastFolder);

// The bare names of Folder's event log files, in the order the local list
// shows them.
QStringList ListLogFolder(const QString& Folder);

// Reads the named files of folder, in order, into the result's lines,
// counting them. The first file that cannot be read ends the load with its
// message; the files before it stay in the result. Throws WorkCancelled once
// progress tells so.
LoadResult LoadLocalFiles(const QString& folder, const QStringList& names,
                          WorkProgress& progress = WorkProgress::none());

// The same for paths, each a file or a folder of them (see eventLogFilesOf).
LoadResult loadPaths(const QStringList& paths, WorkProgress& progress = WorkProgress::none());

// How the local list orders its names: by name, letter case ignored.
bool listsBefore(const QString& name, const QString& other);

// The event log files that paths stand for, each path a file or a folder
// of them, in the order the local list would show them.
QStringList eventLogFilesOf(const QStringList& paths);

// Reads files in order; what LoadLocalFiles does once the paths are known.
LoadResult loadFiles(const QStringList& paths, WorkProgress& progress = WorkProgress::none());

} // namespace LocalEventFiles
