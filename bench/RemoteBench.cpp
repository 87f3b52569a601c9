// Fetches a month of logs from a loopback server that answers each day from
// memory: once with curl, day by day, and once with the client as the file
// selection dialog drives it. Reports both times and the client's peak
// memory beside the days' bytes. The client runs in a child process of its
// own, so neither the server nor curl counts in its memory.
#include "bench/BenchSupport.h"
#include "sources/RemoteEventFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <atomic>

#include "tests/support/RecordingReport.h"

namespace {

// The client, the curl command and the server's arguments all use this one value, so the three
// agree. curlCommand puts it into the form data unescaped, so it must hold only characters that
// need no URL encoding.
const QString Password = QStringLiteral("bench");

// Nothing is trusted beyond the system's checks: the server speaks http.
class NoTrust : public CertificateTrust {
public:
    QString readTrustedCertificates() override { return {}; }
    void writeTrustedCertificates(const QString&) override {}
};

// The child: lists the days, loads them all, prints seconds, peak resident
// bytes, lines, bytes counted and peak anonymous bytes.
int runClient(const QString& port) {
    const RemoteConnection fields{QStringLiteral("127.0.0.1"), port, QStringLiteral("api"),
                                  Password};
    NoTrust trust;
    RemoteEventFiles remote(trust);
    // Listing stays outside the timed part, since curl is given its days and never asks for a
    // list.
    const DayList days = remote.listDays(fields);
    // Counts as the dialog's progress does, from the loading thread.
    RecordingReport progress;
    LoadResult loaded;
    const double seconds =
        bench::secondsOf([&] { loaded = remote.LoadRemoteFiles(fields, days.entries, progress); });
    // A non-zero exit with nothing printed is how runChild learns of a failure; a listing error
    // counts too, even if the load went through.
    if (loaded.failed() || !days.error.isEmpty())
        return 1;
    // One line of five fields parted by single spaces: runChild splits on the space and rejects
    // any other count, so a change here needs the same change there.
    QTextStream(stdout) << seconds << ' ' << bench::peakRssBytes() << ' '
                        << loaded.events.LoadedLines.count() << ' ' << progress.bytes() << ' '
                        << bench::peakAnonBytes() << '\n';
    return 0;
}

// The members stand in the order that runClient prints them, because runChild fills them by
// position; swapping two of the qint64 ones would still compile and mix up the figures.
struct ClientRun {
    double seconds = 0;
    qint64 peakRss = 0;
    qint64 lines = 0;
    qint64 counted = 0;
    qint64 peakAnon = 0;
};

// Writes to run only on success.
bool runChild(const QString& port, ClientRun* run) {
    QProcess child;
    // Standard output is kept for parsing, while the child's error messages pass straight to the
    // bench's own error stream.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--client"), port});
    // -1 waits without a time limit, as a large month may take long; the call also returns false
    // if the child could not be started.
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    // Empty output splits into one empty field, so it is turned down here too.
    if (fields.size() != 5)
        return false;
    *run = {fields[0].toDouble(), fields[1].toLongLong(), fields[2].toLongLong(),
            fields[3].toLongLong(), fields[4].toLongLong()};
    return true;
}

// One curl process fetches every day in turn. --next starts a fresh set of options, which is why
// each part repeats them all. The date is the ten characters after the eight of "EventLog":
// "EventLog2024-03-05.txt" gives "2024-03-05".
QString curlCommand(const QString& port, const QStringList& names) {
    const QString url = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
    QStringList parts;
    for (const QString& name : names)
        parts << QStringLiteral("-sS --http1.0 -o /dev/null --data %1 %2")
                     .arg(bench::shellQuote(QStringLiteral("Command=LogsEvent&Password=") +
                                            Password + QStringLiteral("&Date=") + name.mid(8, 10)),
                          url);
    return QStringLiteral("curl ") + parts.join(QStringLiteral(" --next "));
}

QString seconds(double s) {
    return QString::number(s, 'f', 2) + " s";
}

// Times curl and the client against one server; false when either failed.
bool measure(QTextStream& out, const QString& label, const QStringList& serverArguments,
             const QStringList& names, double bytes) {
    // Lives until the function returns, so curl and every client run talk to the same server
    // process.
    bench::ServerProcess server;
    if (!server.start(QStringLiteral(PYTHON3), serverArguments)) {
        out << label << ": the server did not start\n";
        return false;
    }
    const double curl = bench::bestCommand(curlCommand(server.port(), names));
    ClientRun best;
    // The peaks are the highest of all runs, while time, lines and counted bytes come from the
    // fastest: runs of 1.20 s with 210 MB and 1.10 s with 205 MB report 1.10 s and 210 MB.
    qint64 peak = 0;
    qint64 anonPeak = 0;
    for (int i = 0; i < bench::Runs; ++i) {
        ClientRun run;
        if (!runChild(server.port(), &run)) {
            out << label << ": the client failed\n";
            return false;
        }
        // The first run is taken as it is, since best starts at 0 seconds, which no run could
        // beat.
        if (i == 0 || run.seconds < best.seconds)
            best = run;
        peak = std::max(peak, run.peakRss);
        anonPeak = std::max(anonPeak, run.peakAnon);
    }
    out << label << '\n';
    out << "  curl, day by day      " << seconds(curl) << " (reference)\n";
    out << "  client, as the dialog " << seconds(best.seconds) << " = "
        << QString::number(best.seconds / curl, 'f', 2) << "x curl's (goal 1.5x), " << best.lines
        << " lines, " << bench::megabytes(double(best.counted)) << " counted\n";
    out << "  client peak memory    " << bench::megabytes(double(peak)) << " = "
        << QString::number(double(peak) / bytes, 'f', 3) << "x the days' bytes (VmHWM), "
        << bench::megabytes(double(anonPeak)) << " = "
        << QString::number(double(anonPeak) / bytes, 'f', 3) << "x anonymous (RssAnon)\n";
    // Shows this server's figures before the next measurement begins.
    out.flush();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Must come before the folder is looked for, or the port would be taken for one.
    if (args.size() == 2 && args[0] == QLatin1String("--client"))
        return runClient(args[1]);

    QTextStream out(stdout);
    const bool projectServer = args.contains(QStringLiteral("--eventlog-server"));
    // Keeps the arguments that don't start with a dash, so a folder named "-logs" has to be given
    // as "./-logs".
    const QStringList folders = QStringList(args).filter(QRegularExpression("^[^-]"));
    if (folders.size() != 1) {
        out << "usage: tallyglass-bench-remote FOLDER [--eventlog-server]\n"
               "  FOLDER holds ANSI EventLog*.txt files, e.g. from\n"
               "  tallyglass-gen --out FOLDER --days 30 --bytes 1G\n"
               "  --eventlog-server  also against tools/eventlog-server.py\n";
        return 2;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        out << "curl is needed for the reference\n";
        return 2;
    }
    const QString folder = QDir(folders[0]).absolutePath();
    const QStringList names = bench::eventLogFiles(folder);
    const double bytes = double(bench::totalBytes(folder, names));
    out << "days                    " << names.size() << ", " << bench::megabytes(bytes) << '\n';

    const QStringList memory{QStringLiteral(DAY_SERVER), QStringLiteral("--folder"), folder,
                             QStringLiteral("--password"), Password};
    bool ok = measure(out, "from memory, with Content-Length", memory, names, bytes);
    // The call stands left of && so that it runs even after the first measurement failed; ok stays
    // false all the same.
    ok = measure(out, "from memory, ended by closing", memory + QStringList{"--no-length"}, names,
                 bytes) &&
         ok;
    if (projectServer)
        ok = measure(out, "tools/eventlog-server.py",
                     {QStringLiteral(EVENTLOG_SERVER), "--folder", folder, "--port", "0",
                      "--password", Password, "--charset", "windows-1252"},
                     names, bytes) &&
             ok;
    return ok ? 0 : 1;
}
