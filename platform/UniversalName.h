#pragma once

#include <QString>

// The network errors the universal-name query reports, as the system codes them.
#ifdef Q_OS_WIN
#include <winerror.h>
#else
constexpr int ERROR_NOT_SUPPORTED = 50;
constexpr int ERROR_MORE_DATA = 234;
constexpr int ERROR_BAD_DEVICE = 1200;
constexpr int ERROR_CONNECTION_UNAVAIL = 1201;
constexpr int ERROR_NO_NET_OR_BAD_PATH = 1203;
constexpr int ERROR_EXTENDED_ERROR = 1208;
constexpr int ERROR_NO_NETWORK = 1222;
constexpr int ERROR_NOT_CONNECTED = 2250;
#endif

// The network name of a local path: 0 with the name, or one of the codes
// above. On Windows the network provider answers; elsewhere the mount table
// does: a path on a CIFS/SMB mount gives //server/share/..., one on an NFS
// mount server:/export/..., and any other path ERROR_NOT_CONNECTED.
int GetUniversalName(const QString& path, QString& universalName);

// The same, over the text of a mount table in the /proc/self/mounts format.
int universalNameFromMounts(const QString& path, const QByteArray& mounts, QString& universalName);
