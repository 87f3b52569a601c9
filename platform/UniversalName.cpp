/*
 * Turns a local path into its network name. Windows asks the network provider; elsewhere
 * GetUniversalName resolves the path and hands it, with the text of the mount table, to
 * universalNameFromMounts. That function finds the mount the path lies on and, if it is a network
 * one, puts the mount's source in place of the mount point. The result text is written only on
 * success.
 */
#include "platform/UniversalName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winnetwk.h>
#endif

namespace {

// Mount tables write a blank, tab, newline and backslash in a path as \ooo.
QString unescapeMountField(const QByteArray& field) {
    // Decodes bytes first and UTF-8 last, since an escape stands for one byte: "my\040logs" has
    // octal 40, which is 32, and becomes "my logs". A backslash without three octal digits after
    // it stays as it is.
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

bool isUnder(const QString& path, const QString& mountPoint) {
    if (mountPoint == u"/")
        return true;
    // The added slash keeps /mnt/data from claiming /mnt/database.
    return path == mountPoint || path.startsWith(mountPoint + u'/');
}

} // namespace

int universalNameFromMounts(const QString& path, const QByteArray& mounts, QString& universalName) {
    QString bestPoint;
    QString bestSource;
    QByteArray bestType;
    for (const QByteArray& line : mounts.split('\n')) {
        // Splitting on blanks works because blanks inside a path are escaped; the fields used are
        // source, mount point and type.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        const QString point = unescapeMountField(fields[1]);
        // The longest mount point holding the path is the one it lies on.
        if (isUnder(path, point) && point.size() >= bestPoint.size()) {
            // Two matching points of equal length are the same folder mounted twice; the later
            // line wins, as the later mount covers the earlier.
            bestPoint = point;
            bestSource = unescapeMountField(fields[0]);
            bestType = fields[2];
        }
    }
    const bool smb = bestType == "cifs" || bestType == "smb3" || bestType == "smbfs";
    const bool nfs = bestType == "nfs" || bestType == "nfs4";
    if (!smb && !nfs)
        return ERROR_NOT_CONNECTED;
    // With //server/share on /mnt/s, the path /mnt/s/a.txt leaves "/a.txt" and gives
    // //server/share/a.txt.
    QString rest = path.mid(bestPoint == u"/" ? 0 : bestPoint.size());
    // A source such as "server:/" already ends in the slash that rest begins with, so one is
    // dropped.
    if (bestSource.endsWith(u'/') && rest.startsWith(u'/'))
        rest.remove(0, 1);
    universalName = bestSource + rest;
    return 0;
}

int GetUniversalName(const QString& path, QString& universalName) {
#ifdef Q_OS_WIN
    // The result structure and the name share the 264 bytes.
    alignas(UNIVERSAL_NAME_INFOW) char buffer[264] = {};
    DWORD size = sizeof(buffer);
    const std::wstring local = QDir::toNativeSeparators(path).toStdWString();
    const DWORD code =
        WNetGetUniversalNameW(local.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer, &size);
    if (code == NO_ERROR)
        universalName = QString::fromWCharArray(
            reinterpret_cast<UNIVERSAL_NAME_INFOW*>(buffer)->lpUniversalName);
    return int(code);
#else
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return ERROR_NO_NETWORK;
    // Links resolved, as the mount table names real folders.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the cleaned path is then looked
    // up instead.
    return universalNameFromMounts(canonical.isEmpty() ? QDir::cleanPath(path) : canonical,
                                   mounts.readAll(), universalName);
#endif
}
