/*
 * Wraps Qt's path and directory classes in small stateless functions, and calls the system
 * directly where its error code or a special call is needed.
 */
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace FileSystem {

QChar pathDelimiter() {
    return QDir::separator();
}

QString includeTrailingPathDelimiter(const QString& path) {
    if (path.endsWith(pathDelimiter()))
        return path;
    return path + pathDelimiter();
}

bool directoryExists(const QString& path) {
#ifdef Q_OS_WIN
    return QFileInfo(path).isDir();
#else
    if (path.isEmpty())
        return false;
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // These errors mean that nothing usable is there. Others, such as EACCES, leave the question
    // open and count as existing.
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case ENODEV:
    case ENXIO:
        return false;
    default:
        return true;
    }
#endif
}

QStringList findEntries(const QString& folder, const QString& pattern) {
    QStringList names;
    // No subdirectory flag is given, so only the folder's own entries are listed. Hidden and
    // System add entries that Qt would otherwise skip.
    QDirIterator it(folder, {pattern},
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    return names;
}

QString fullPath(const QString& fileName) {
    // The path is made absolute first, then "." and ".." are resolved in the text alone, so the
    // file need not exist.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()));
}

QString programFolder() {
    return includeTrailingPathDelimiter(
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

void startWriteBack([[maybe_unused]] int fd, [[maybe_unused]] qint64 offset,
                    [[maybe_unused]] qint64 length) {
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a hint: a failure leaves the writing to the final sync.
    sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
#endif
}

} // namespace FileSystem
