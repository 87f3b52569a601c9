#pragma once

#include "sources/LoadedEvents.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace bench {

template <class F> double secondsOf(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Peak and current resident memory of this process (VmHWM, VmRSS).
qint64 peakRssBytes();
qint64 currentRssBytes();
// The most anonymous resident memory (RssAnon) the process has held: the
// kernel keeps no peak of it, so a thread of the bench looks every
// millisecond. The files' pages the kernel caches are not in it.
qint64 peakAnonBytes();
// The CPU time that thread has taken, which a bench timing the process's own
// CPU takes out.
double anonSamplerCpuSeconds();
// Lowers both peaks to the current figures, so that a second month's peak is its own.
void resetPeakRss();

// Best of a few runs: both sides of a comparison get the same chance to miss
// a cold moment.
constexpr int Runs = 3;

template <class F> double bestOf(F&& f) {
    double best = secondsOf(f);
    for (int i = 1; i < Runs; ++i)
        best = std::min(best, secondsOf(f));
    return best;
}

// Writes what is dirty and empties the kernel's page cache, so the next read
// comes from the disk; false where the process may not (only root may).
bool dropPageCache();

// Runs a shell command, returns its wall time; its standard output goes to
// *output when given.
double timeCommand(const QString& command, QString* output = nullptr);

// The best wall time of Runs runs of a shell command.
double bestCommand(const QString& command, QString* output = nullptr);

QString shellQuote(const QString& text);
// " 'folder/name1' 'folder/name2' ...", for a shell command line.
QString shellFileArguments(const QString& folder, const QStringList& names);

// The sorted names of the event log files of folder.
QStringList eventLogFiles(const QString& folder);
qint64 totalBytes(const QString& folder, const QStringList& names);

// Loads the named files of folder as the file selection dialog does.
void loadFiles(const QString& folder, const QStringList& names, LoadedEvents& loaded);

QString megabytes(double bytes);

// A month's event log files as the benches read them.
struct MonthFiles {
    QString folder;
    QStringList names;
    double bytes = 0;
    // " 'folder/name1' ...", for a shell command line.
    QString fileArgs;
};
MonthFiles monthFiles(const QString& folder);

// The folders on a bench's command line, absolute: FOLDER, then OTHER_FOLDER
// when given. A bench's own options go to option(args, i), which takes what it
// knows (moving i past its value) and returns false otherwise. No answer for an
// unknown option or a third folder.
using BenchOption = std::function<bool(const QStringList& args, qsizetype& i)>;
std::optional<QStringList> monthFolders(const QStringList& args, const BenchOption& option = {});

// "usage: PROGRAM FOLDER [OTHER_FOLDER]OPTIONS", the other forms given, and
// what the two folders are.
void printUsage(QTextStream& out, const QString& program, const QString& options = {},
                const QStringList& otherForms = {});

// The folders of a bench that takes no options of its own: one or two, each
// holding event logs, or nothing once the usage or the empty folder is told.
std::optional<QStringList> foldersOrUsage(const QStringList& args, QTextStream& out,
                                          const QString& program);

// Two months' figures, one line each: the first month's, the second's, and
// second / first, then a note such as each month's reference.
class SideBySide {
public:
    SideBySide(QTextStream& out, const QStringList& folders);
    void heading(const QString& text);
    void figure(const QString& name, double first, double second, int decimals, const QString& unit,
                const QString& note = {});
    void milliseconds(const QString& name, double first, double second, int decimals,
                      const QString& note = {});
    // A figure that has no ratio, such as a yes or no.
    void text(const QString& name, const QString& first, const QString& second,
              const QString& note = {});

private:
    void line(const QString& name, const QString& first, const QString& second,
              const QString& ratio, const QString& note);

    QTextStream& out_;
};

// A server as a child process; its first line of output is its port. Killed
// when this goes.
class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();
    bool start(const QString& program, const QStringList& arguments);
    const QString& port() const { return port_; }

private:
    QProcess process_;
    QString port_;
};

// "a / b", each to the decimals given, for a note that names both months.
QString both(double first, double second, int decimals);

} // namespace bench
