/*
 * Looks up a folder by its number, through the shell on Windows and through Qt's standard paths
 * elsewhere, where every number but CSIDL_APPDATA gives empty text.
 */
#include "platform/ShellFolders.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <shlobj.h>
#include <windows.h>
#endif

QString GetSpecialFolderPath(int CSIDL) {
#ifdef Q_OS_WIN
    wchar_t path[MAX_PATH + 1] = {};
    if (SHGetFolderPathW(nullptr, CSIDL, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return {};
    return QString::fromWCharArray(path);
#else
    if (CSIDL != CSIDL_APPDATA)
        return {};
    QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Stops at one character, so a bare "/" is kept.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return QDir::toNativeSeparators(path);
#endif
}
