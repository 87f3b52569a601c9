#include "bench/BenchSupport.h"

#include "sources/LocalEventFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace bench {

namespace {

// In bytes, which can pass 4 GiB even for a 32-bit program: under an emulator
// the figures are those of the emulator's own process.
qint64 statusField(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

} // namespace

qint64 peakRssBytes() {
    return statusField("VmHWM");
}
qint64 currentRssBytes() {
    return statusField("VmRSS");
}

double timeCommand(const QString& command, QString* output) {
    QProcess process;
    double seconds = secondsOf([&] {
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        process.waitForFinished(-1);
    });
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return seconds;
}

double bestCommand(const QString& command, QString* output) {
    double best = timeCommand(command, output);
    for (int i = 1; i < Runs; ++i)
        best = std::min(best, timeCommand(command, output));
    return best;
}

QString shellQuote(const QString& text) {
    return "'" + QString(text).replace("'", "'\\''") + "'";
}

QString shellFileArguments(const QString& folder, const QStringList& names) {
    QString arguments;
    for (const QString& name : names)
        arguments += ' ' + shellQuote(QDir(folder).filePath(name));
    return arguments;
}

QStringList eventLogFiles(const QString& folder) {
    QStringList names = QDir(folder).entryList({LocalEventFiles::FilePattern}, QDir::Files);
    names.sort(Qt::CaseInsensitive);
    return names;
}

qint64 totalBytes(const QString& folder, const QStringList& names) {
    qint64 bytes = 0;
    for (const QString& name : names)
        bytes += QFileInfo(QDir(folder).filePath(name)).size();
    return bytes;
}

void loadFiles(const QString& folder, const QStringList& names, LoadedEvents& loaded) {
    const LoadResult result = LocalEventFiles::LoadLocalFiles(folder, names);
    if (result.failed())
        qFatal("%s", qPrintable(result.error));
    loaded = result.events;
}

QString megabytes(double bytes) {
    return QString::number(bytes / 1e6, 'f', 1) + QStringLiteral(" MB");
}

} // namespace bench
