/*
 * Gives the benches their shared tools: memory figures, timed shell commands, the file lists of a
 * month, the folders of a command line, two-column printing and a child server. Memory peaks have
 * two sources, the kernel's VmHWM and a thread that polls RssAnon into an atomic peak; that thread
 * starts during static initialization, before main. The names from eventLogFiles feed the byte
 * total, the quoted shell arguments and the load. The shell commands of the other functions here
 * all run through timeCommand.
 */
#include "bench/BenchSupport.h"

#include "sources/LocalEventFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <thread>

namespace bench {

namespace {

// In bytes, which can pass 4 GiB even for a 32-bit program: under an emulator
// the figures are those of the emulator's own process.
// Read without Qt: the sampler's thread starts before the application, and
// a Qt object made there first would make it Qt's main thread.
qint64 statusField(const char* name) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    // An unreadable file gives 0, as does a field that no line carries.
    if (!status)
        return 0;
    const std::size_t length = std::strlen(name);
    qint64 kilobytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            // In a line such as "VmRSS:   1234 kB", strtoll skips the blanks and stops at the
            // unit; 1234 is then returned as 1263616 bytes.
            kilobytes = std::strtoll(line + length + 1, nullptr, 10);
            break;
        }
    std::fclose(status);
    return kilobytes * 1024;
}

// Samples RssAnon from the start of the bench to its end.
class AnonSampler {
public:
    AnonSampler()
        : thread_([this] {
            while (!stop_) {
                note();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }) {}
    ~AnonSampler() {
        stop_ = true;
        // A std::thread destroyed while still joinable would terminate the process, so the flag is
        // set first and the loop left to end.
        thread_.join();
    }
    void note() {
        const qint64 now = statusField("RssAnon");
        // The sampler's thread and a caller of peak() may both raise the peak. A failed exchange
        // reloads seen: if now is 120 and the other thread has just stored 130, seen becomes 130
        // and the loop ends with 130 kept.
        for (qint64 seen = peak_; now > seen && !peak_.compare_exchange_weak(seen, now);) {
        }
    }
    qint64 peak() {
        // One more sample, so that growth since the thread's last look counts.
        note();
        return peak_;
    }
    // Stores without comparing, because a reset has to be able to lower the peak.
    void reset() { peak_ = statusField("RssAnon"); }
    double cpuSeconds() {
        clockid_t clock{};
        timespec used{};
        // Reads the clock of the sampler's thread, not of the calling one; a failure counts as no
        // time taken.
        if (pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 ||
            clock_gettime(clock, &used) != 0)
            return 0;
        return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<qint64> peak_{0};
    // Declared last, so that stop_ and peak_ are initialized before the thread that reads them
    // starts.
    std::thread thread_;
};

// Built at the first call, which samplingStarted below makes; later calls share that one sampler.
AnonSampler& anonSampler() {
    static AnonSampler sampler;
    return sampler;
}

// Started with the bench, before any month is read.
const bool samplingStarted = (anonSampler(), true);

} // namespace

qint64 peakRssBytes() {
    return statusField("VmHWM");
}

qint64 peakAnonBytes() {
    return anonSampler().peak();
}

double anonSamplerCpuSeconds() {
    return anonSampler().cpuSeconds();
}

qint64 currentRssBytes() {
    return statusField("VmRSS");
}

void resetPeakRss() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // A 5 written here makes the kernel set VmHWM back to the current resident size. Where the
    // file can't be opened, only the sampled peak is reset.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    anonSampler().reset();
}

bool dropPageCache() {
    // The kernel drops only clean pages, so dirty ones are written out first.
    timeCommand(QStringLiteral("sync"));
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    // QFile buffers the two bytes, so it is the flush that tells whether the kernel took them.
    return drop.open(QIODevice::WriteOnly) && drop.write("3\n") == 2 && drop.flush();
}

double timeCommand(const QString& command, QString* output) {
    QProcess process;
    double seconds = secondsOf([&] {
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        // Waits without a time limit; the shell's own start is part of the time, reading the
        // output below is not.
        process.waitForFinished(-1);
    });
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return seconds;
}

double bestCommand(const QString& command, QString* output) {
    double best = timeCommand(command, output);
    // Starts at 1 because the run above is the first of Runs. Each run overwrites *output, which
    // ends up with the last run's text.
    for (int i = 1; i < Runs; ++i)
        best = std::min(best, timeCommand(command, output));
    return best;
}

QString shellQuote(const QString& text) {
    // A quote inside the text closes the string, adds an escaped quote and opens it again: a'b
    // becomes 'a'\''b'.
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
    // qFatal ends the program, so the events are taken only from a load that succeeded.
    if (result.failed())
        qFatal("%s", qPrintable(result.error));
    loaded = result.events;
}

QString megabytes(double bytes) {
    return QString::number(bytes / 1e6, 'f', 1) + QStringLiteral(" MB");
}

std::optional<QStringList> monthFolders(const QStringList& args, const BenchOption& option) {
    QStringList folders;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // An empty option tests false and is skipped. One that took a value has left i on that
        // value, and the loop's own step moves past it.
        if (option && option(args, i))
            continue;
        // Given A B C, the list is full when C comes, so there is no answer. No folder at all
        // gives an empty list instead, which callers check for.
        if (args[i].startsWith("--") || folders.size() == 2)
            return std::nullopt;
        folders << QDir(args[i]).absolutePath();
    }
    return folders;
}

std::optional<QStringList> foldersOrUsage(const QStringList& args, QTextStream& out,
                                          const QString& program) {
    std::optional<QStringList> folders = monthFolders(args.mid(1));
    if (!folders || folders->isEmpty()) {
        printUsage(out, program);
        return std::nullopt;
    }
    for (const QString& folder : *folders) {
        if (eventLogFiles(folder).isEmpty()) {
            out << "no EventLog*.txt files in " << folder << "\n";
            return std::nullopt;
        }
    }
    return folders;
}

MonthFiles monthFiles(const QString& folder) {
    MonthFiles files;
    files.folder = folder;
    files.names = eventLogFiles(folder);
    // Computed from files.names, as are the arguments below, so the names must be filled first.
    files.bytes = double(totalBytes(folder, files.names));
    files.fileArgs = shellFileArguments(folder, files.names);
    return files;
}

void printUsage(QTextStream& out, const QString& program, const QString& options,
                const QStringList& otherForms) {
    // No blank is put before options; callers bring their own.
    out << "usage: " << program << " FOLDER [OTHER_FOLDER]" << options << "\n";
    for (const QString& form : otherForms)
        out << "       " << program << " " << form << "\n";
    out << "  FOLDER holds EventLog*.txt files, e.g. from\n"
           "  tallyglass-gen --out FOLDER --days 30 --bytes 1G\n"
           "  OTHER_FOLDER, another month, is measured in the same run, repeated runs\n"
           "  taking turns with FOLDER's; each figure is printed for both, with\n"
           "  OTHER / FOLDER.\n";
}

namespace {

constexpr int NameWidth = 34;
constexpr int ValueWidth = 15;
constexpr int RatioWidth = 10;

QString ratio(double first, double second) {
    // 2 and 3 give "1.50x"; a first figure of 0 gives a dash instead of a division by zero.
    return first == 0 ? QStringLiteral("-") : QString::number(second / first, 'f', 2) + "x";
}

} // namespace

SideBySide::SideBySide(QTextStream& out, const QStringList& folders)
    : out_(out) {
    out_ << "first month   " << folders.value(0) << "\n"
         << "second month  " << folders.value(1) << "\n\n";
    line(QString(), QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("2nd/1st"),
         QString());
}

void SideBySide::heading(const QString& text) {
    out_ << "\n";
    if (!text.isEmpty())
        out_ << text << "\n";
}

void SideBySide::figure(const QString& name, double first, double second, int decimals,
                        const QString& unit, const QString& note) {
    const QString suffix = unit.isEmpty() ? QString() : " " + unit;
    line(name, QString::number(first, 'f', decimals) + suffix,
         QString::number(second, 'f', decimals) + suffix, ratio(first, second), note);
}

void SideBySide::milliseconds(const QString& name, double first, double second, int decimals,
                              const QString& note) {
    figure(name, first * 1000, second * 1000, decimals, QStringLiteral("ms"), note);
}

void SideBySide::text(const QString& name, const QString& first, const QString& second,
                      const QString& note) {
    line(name, first, second, QString(), note);
}

void SideBySide::line(const QString& name, const QString& first, const QString& second,
                      const QString& ratio, const QString& note) {
    // The fields take 34 + 15 + 15 + 10 = 74 characters before the note. Justifying doesn't cut,
    // so a longer name pushes its row to the right.
    QString text = name.leftJustified(NameWidth) + first.rightJustified(ValueWidth) +
                   second.rightJustified(ValueWidth) + ratio.rightJustified(RatioWidth);
    if (!note.isEmpty())
        text += "   " + note;
    // A figure without a ratio or a note would end in blanks.
    while (text.endsWith(' '))
        text.chop(1);
    out_ << text << "\n";
}

QString both(double first, double second, int decimals) {
    return QString::number(first, 'f', decimals) + " / " + QString::number(second, 'f', decimals);
}

ServerProcess::~ServerProcess() {
    process_.kill();
    // Waits at most five seconds for the killed child to be gone before process_ is destroyed.
    process_.waitForFinished(5000);
}

bool ServerProcess::start(const QString& program, const QStringList& arguments) {
    process_.setProgram(program);
    process_.setArguments(arguments);
    // The server's error output goes to the bench's own, apart from the port line read below.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    // Reading a month into memory takes a few seconds.
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(60000))
            return false;
    port_ = QString::fromLatin1(process_.readLine().trimmed());
    // toInt gives 0 for text that isn't a number, so any such first line makes the start fail.
    return port_.toInt() > 0;
}

} // namespace bench
