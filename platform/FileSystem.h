#pragma once

#include <QString>
#include <QStringList>

// Our stand-ins for the file-system facilities of the shell and the runtime.
namespace FileSystem {

// The platform's own path delimiter ("/" here, "\" on Windows).
QChar pathDelimiter();

// path with the delimiter appended unless it already ends with one; an empty
// path becomes the delimiter alone.
QString includeTrailingPathDelimiter(const QString& path);

// True when path names a directory, links followed. When the path cannot be
// examined for a reason other than its absence (access denied, say), it is
// taken to exist.
bool directoryExists(const QString& path);

// Bare names of the entries of folder matching pattern ("*" any run, "?" one
// character, letter case ignored), whatever their kind or attributes.
QStringList findEntries(const QString& folder, const QString& pattern);

// The full, normalised path of fileName, as error messages name a file.
QString fullPath(const QString& fileName);

// The folder of the running executable, with its trailing delimiter.
QString programFolder();

// Asks the system to start writing length bytes of the open file fd from
// offset to the disk, without waiting: a sync at the end then finds most of a
// large file already written. Does nothing where the system has no such call.
void startWriteBack(int fd, qint64 offset, qint64 length);

} // namespace FileSystem
