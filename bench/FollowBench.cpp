// Follows a month in the main window, a filter set, while a writer appends
// 20,000 lines a second to a new day's file: how soon the new rows show, the
// longest time the UI thread is held, the viewer's CPU and what its memory
// grows by. Then follows today's day of tools/eventlog-server.py as it grows
// the same way: what each request fetches and adds, and the UI's time.
#include "bench/BenchSupport.h"
#include "bench/WindowBench.h"
#include "ui/FileSelect.h"
#include "ui/Filters.h"
#include "ui/Main.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// With BatchMs this must give a whole number of lines per batch, as the division that sizes a
// batch drops the rest: 20000 * 10 / 1000 = 200 lines. Ten seconds are then 1000 batches, 200,000
// lines in all.
constexpr int LinesPerSecond = 20000;
constexpr int BatchMs = 10;
constexpr int WriteSeconds = 10;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system time of all threads of the process together. The writer and the memory sampler
// run in this process too, so their shares have to be subtracted to leave the viewer's.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the calling thread alone, so the writer has to call it on its own thread, at the end of
// its work.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Lines written so far, complete with their breaks, and when.
struct Written {
    // Seconds since the start that the writer and the window's timer share, so that the two logs
    // can be compared directly.
    double at = 0;
    qint64 lines = 0;
};

// Appends batches of lines to a file on a thread of its own, as a server
// would, and keeps when each batch was complete. Its CPU is its own.
class Writer {
public:
    // The start is passed in, not taken here: the deadlines of the batches and the times in the
    // log both count from it.
    Writer(QString path, QDate day, Clock::time_point start)
        : path_(std::move(path))
        , day_(day.toString(QStringLiteral("yyyy-MM-dd")).toStdString())
        , start_(start) {}

    // The thread fills log_, bytes_ and cpu_ without a lock. They may be read only after join(),
    // which also has to come before the Writer is destroyed, since a std::thread still joinable
    // then ends the program.
    void run(int seconds) {
        thread_ = std::thread([this, seconds] { write(seconds); });
    }
    void join() { thread_.join(); }
    const std::vector<Written>& log() const { return log_; }
    qint64 bytes() const { return bytes_; }
    double cpuSeconds() const { return cpu_; }

private:
    void write(int seconds) {
        std::FILE* file = std::fopen(path_.toLocal8Bit().constData(), "ab");
        const int batch = LinesPerSecond * BatchMs / 1000;
        const int batches = seconds * 1000 / BatchMs;
        char line[160];
        qint64 written = 0;
        for (int b = 0; b < batches; ++b) {
            // The count of lines runs on across batches and numbers the hands, so no two appended
            // lines are the same.
            for (int i = 0; i < batch; ++i, ++written) {
                const int second = int(written / LinesPerSecond);
                const int n = std::snprintf(line, sizeof line,
                                            "%s 12:%02d:%02d|Table|Table 'Oslo' hand %lld: "
                                            "seat 3 wins 2.00\r\n",
                                            day_.c_str(), second / 60 % 60, second % 60,
                                            static_cast<long long>(written));
                // snprintf returns the length without the closing null, so just the text and its
                // break are written. A line has about 70 characters, well within the buffer.
                std::fwrite(line, 1, std::size_t(n), file);
                bytes_ += n;
            }
            // Flushed before the time is taken, so that a logged batch is one a reader can already
            // see whole. A batch is about 14 KB, and stdio may pass on part of it sooner, so a
            // reader can also meet a file that ends within a line.
            std::fflush(file);
            log_.push_back({secondsSince(start_), written});
            // The deadline counts from the start, not from the last batch, so delays do not add
            // up: after a late batch the next ones follow without sleep until the rate is met
            // again.
            std::this_thread::sleep_until(start_ + std::chrono::milliseconds(BatchMs * (b + 1)));
        }
        std::fclose(file);
        cpu_ = threadCpuSeconds();
    }

    QString path_;
    std::string day_;
    Clock::time_point start_;
    std::thread thread_;
    std::vector<Written> log_;
    qint64 bytes_ = 0;
    double cpu_ = 0;
};

// Runs the event loop on the UI thread until busy() is false, with no time limit. The condition is
// tested first, so no event is handled when there is nothing to wait for.
void waitWhile(const std::function<bool()>& busy) {
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// What the window did while the writer wrote.
struct Following {
    // Holds an entry only where the count changed, the first being the count at the first tick.
    // The number of updates is therefore its size less one.
    std::vector<Written> shown; // lines added to the view, and when
    double longestStall = 0;
    double wall = 0;
    double cpu = 0; // the viewer's, the writer's taken out
    qint64 rssGrowth = 0;
    // Both growths are measured from the memory in use just before the writer starts; the two
    // peaks below are absolute.
    qint64 peakGrowth = 0;
    qint64 peak = 0, anonPeak = 0;
    // Each batch's lines show at the first tick that counts them.
    double worstLatency = 0;
    double meanLatency = 0;
};

// Expects a form that already follows and has no other work left, and a writer made with the same
// start. Returns once the writer's thread has ended, so the caller may read its log and totals.
Following followWhileWriting(TMainForm& form, Writer& writer, Clock::time_point start) {
    Following f;
    const int linesBefore = form.table().EventLines.count();
    // The UI thread's longest stall: the gap between ticks of a fast timer.
    double lastTick = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // Runs on the UI thread, so whatever holds that thread delays the tick, and the lines can be
    // counted without a lock. The gap includes the wait for the timer's 2 ms: a hold of 10 ms
    // reads as about 10 to 12 ms.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = secondsSince(start);
        f.longestStall = std::max(f.longestStall, now - lastTick);
        lastTick = now;
        const qint64 lines = form.table().EventLines.count() - linesBefore;
        if (f.shown.empty() || f.shown.back().lines != lines)
            f.shown.push_back({now, lines});
    });
    const qint64 rssBefore = bench::currentRssBytes();
    // Reset before the writer starts, so that the peak read at the end is the run's and not that
    // of loading the month.
    bench::resetPeakRss();
    const double cpuBefore = processCpuSeconds() - bench::anonSamplerCpuSeconds();
    // Set again right before the timer starts, or the set-up since the start would count as the
    // first stall.
    lastTick = secondsSince(start);
    tick.start(2);
    writer.run(WriteSeconds);
    // The event loop as the program runs it, asleep while there is nothing to do.
    QEventLoop loop;
    // The three seconds after the last batch leave time for its lines to show, twice the limit of
    // 1500 ms. They are part of the wall time too, so the CPU share is taken over about 13
    // seconds, not 10.
    QTimer::singleShot((WriteSeconds + 3) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();
    // Has to come before the writer's CPU and log are read below.
    writer.join();
    f.wall = secondsSince(start);
    // If the process used 1.9 s since the start, the sampler 0.1 s and the writer 0.5 s, the
    // viewer is left with 1.3 s.
    f.cpu = processCpuSeconds() - bench::anonSamplerCpuSeconds() - cpuBefore - writer.cpuSeconds();
    f.rssGrowth = bench::currentRssBytes() - rssBefore;
    f.peakGrowth = bench::peakRssBytes() - rssBefore;
    f.peak = bench::peakRssBytes();
    f.anonPeak = bench::peakAnonBytes();

    double sum = 0;
    // Both logs are in order of time and of lines, so one pass is enough and next never moves
    // back. Say 200, 400 and 600 lines were complete at 0.00, 0.01 and 0.02 s, and the view had
    // 500 at 0.30 s and 600 at 0.60 s. The first two batches both show at 0.30 s, the third at
    // 0.60 s: latencies of 0.30, 0.29 and 0.58 s, the worst 0.58 and the mean 0.39.
    std::size_t next = 0;
    for (const Written& batch : writer.log()) {
        while (next < f.shown.size() && f.shown[next].lines < batch.lines)
            ++next;
        if (next == f.shown.size()) {
            // A billion seconds stands for lines that did not show before the run ended. Later
            // batches need still more lines, so the search can stop.
            f.worstLatency = 1e9;
            break;
        }
        const double latency = f.shown[next].at - batch.at;
        f.worstLatency = std::max(f.worstLatency, latency);
        sum += latency;
    }
    f.meanLatency = sum / double(writer.log().size());
    return f;
}

QString ms(double seconds) {
    return QString::number(seconds * 1000, 'f', 1) + " ms";
}

// The date starts at character 8 and has 10 characters, which is where followMonth reads it back
// from the name of the month's last day.
QString dayName(QDate day) {
    return QStringLiteral("EventLog") + day.toString(QStringLiteral("yyyy-MM-dd")) + ".txt";
}

// True when the view gained as many lines as were written. The limits in the printed text are
// there for the reader and do not change the result.
bool followMonth(QTextStream& out, const bench::MonthFiles& month) {
    QTemporaryDir dir;
    // Links keep the month's own folder untouched: only the new day is a real file here, and it
    // goes with the temporary folder.
    for (const QString& name : month.names)
        QFile::link(QDir(month.folder).filePath(name), dir.filePath(name));
    // The day after the month's last, whatever the real date: EventLog2024-05-31.txt gives
    // 2024-06-01. The new file is thus the latest of the month.
    const QDate today =
        QDate::fromString(month.names.last().mid(8, 10), QStringLiteral("yyyy-MM-dd")).addDays(1);
    const QString todayPath = dir.filePath(dayName(today));
    {
        // The file needs to exist to be loaded with the others. Its one line is a second earlier
        // than the writer's first, and the end of the block closes the file, so the line is on
        // disk before the load.
        QFile first(todayPath);
        first.open(QIODevice::WriteOnly);
        first.write(today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() +
                    " 11:59:59|Login|Player \"Ann\" logged in\r\n");
    }

    // Declared first and so destroyed last: the filters go before the form they were given, and
    // the form before the events it was made from.
    LoadedEvents loaded;
    bench::loadFiles(dir.path(), month.names + QStringList{dayName(today)}, loaded);
    TMainForm form(loaded);
    TFilterForm filters(&form);
    form.FilterForm = &filters;
    form.resize(1200, 800);
    form.show();
    form.showLoadedEvents(loaded);
    waitWhile([&] { return form.isWorking(); });
    // A filter that keeps nearly every row, so that rows are added with
    // every update.
    filters.ExcludeStrings->setPlainText(QStringLiteral("no such text"));
    filters.OkBtn->click();
    form.applyFilter(filters.settings());
    waitWhile([&] { return form.isWorking(); });
    const int rowsBefore = form.table().rowCount();
    // Taken once the filter is done and before the writer exists, so the difference at the end is
    // the writer's lines alone. It counts all lines, also those the filter hides.
    const int linesBefore = form.table().EventLines.count();
    form.setFollowing(true);
    // The strip's count and marks of the filter's rows are the filter's
    // work, not following's.
    waitWhile([&] { return form.isLooking() || form.isCountingRows(); });

    // One start for both sides; a latency is the difference of two times counted from it.
    const Clock::time_point start = Clock::now();
    Writer writer(todayPath, today, start);
    const Following f = followWhileWriting(form, writer, start);
    const qint64 added = form.table().EventLines.count() - linesBefore;
    out << "Local: " << month.folder << ", " << rowsBefore << " rows shown of " << linesBefore
        << " lines, a filter set\n"
        << "  writer: " << LinesPerSecond << " lines/s for " << WriteSeconds << " s in batches of "
        << BatchMs << " ms, " << writer.log().back().lines << " lines, "
        << bench::megabytes(double(writer.bytes())) << "\n"
        << "  lines added to the view: " << added << ", rows now " << form.table().rowCount()
        << "\n"
        << "  new rows shown after, worst: " << ms(f.worstLatency) << " (limit 1500 ms), mean "
        << ms(f.meanLatency) << ", updates " << f.shown.size() - 1 << "\n"
        << "  longest UI stall while following: " << ms(f.longestStall) << " (limit 16 ms)\n"
        << "  viewer CPU: " << QString::number(f.cpu / f.wall * 100, 'f', 1)
        << " % of one core over " << QString::number(f.wall, 'f', 1)
        << " s (limit 15 %; the writer's own " << QString::number(writer.cpuSeconds(), 'f', 2)
        << " s taken out)\n"
        << "  memory: grew by " << bench::megabytes(double(f.rssGrowth)) << " for "
        << bench::megabytes(double(writer.bytes())) << " appended (peak "
        << bench::megabytes(double(f.peakGrowth)) << " above the start; VmHWM "
        << bench::megabytes(double(f.peak)) << ", RssAnon peak "
        << bench::megabytes(double(f.anonPeak)) << ")\n";
    // Shows the local figures before the server's part begins, which takes as long again.
    out.flush();
    return added == writer.log().back().lines;
}

// The bytes of each day the client fetched, as its log tells them.
QMutex fetchedLock;
// Filled by the message handler, which Qt calls on whichever thread logs, hence the lock.
std::vector<qint64> fetchedBytes;

// While installed it takes the place of the former handler, so messages that are not fetches are
// dropped. From `fetched "2024-05-31" 1234567 bytes` it keeps 1234567.
void recordFetches(QtMsgType, const QMessageLogContext& context, const QString& text) {
    static const QRegularExpression fetched(QStringLiteral("^fetched \"[-0-9]+\" (\\d+) bytes"));
    if (QLatin1String(context.category) != QLatin1String("tallyglass.remote"))
        return;
    if (const QRegularExpressionMatch m = fetched.match(text); m.hasMatch()) {
        const QMutexLocker locker(&fetchedLock);
        fetchedBytes.push_back(m.captured(1).toLongLong());
    }
}

// False as well when the server does not start or does not list exactly one day; nothing is
// measured then.
bool followServerDay(QTextStream& out, const bench::MonthFiles& month) {
    // Today's day starts as a day of the month, and grows.
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    const QString todayPath = dir.filePath(dayName(today));
    QFile::copy(QDir(month.folder).filePath(month.names.last()), todayPath);
    bench::ServerProcess server;
    // Port 0 lets the system choose a free one, which server.port() gives to the form below. The
    // password has to match the one typed there.
    if (!server.start(QStringLiteral(PYTHON3),
                      {QStringLiteral(EVENTLOG_SERVER), "--folder", dir.path(), "--port", "0",
                       "--password", "secret"})) {
        out << "Remote: the server did not start\n";
        return false;
    }
    LoadedEvents loaded;
    TMainForm form(loaded);
    TFilterForm filters(&form);
    TFileSelectForm select(loaded, &form);
    form.FilterForm = &filters;
    form.FileSelectForm = &select;
    form.resize(1200, 800);
    form.show();
    // The day is picked on the remote page, as the user does.
    select.PageControl1->setCurrentWidget(select.RemotePage);
    select.IPEdit->setText(QStringLiteral("127.0.0.1"));
    select.PortEdit->setText(server.port());
    select.APIPath->setText(QStringLiteral("api"));
    select.PWEdit->setText(QStringLiteral("secret"));
    select.RemoteGetBtn->click();
    waitWhile([&] { return select.isWorking(); });
    // The served folder holds one file, so any other count means that the listing failed.
    if (select.RemoteFileList->count() != 1) {
        out << "Remote: the server listed no day\n";
        return false;
    }
    select.RemoteFileList->item(0)->setSelected(true);
    select.OKBtn->click();
    waitWhile([&] { return select.isWorking(); });
    form.showLoadedEvents(loaded);
    waitWhile([&] { return form.isWorking(); });
    const int linesBefore = form.table().EventLines.count();
    // The shortest interval allowed, to get as many requests as possible into the run.
    form.setFollowInterval(FollowSettings::MinimumIntervalSeconds);
    form.setFollowing(true);
    waitWhile([&] { return form.isLooking() || form.isCountingRows(); });

    QLoggingCategory::setFilterRules(QStringLiteral("tallyglass.remote.info=true"));
    // Installed after the day was first loaded, so only the fetches made while following are
    // counted.
    const QtMessageHandler before = qInstallMessageHandler(recordFetches);
    const Clock::time_point start = Clock::now();
    Writer writer(todayPath, today, start);
    const Following f = followWhileWriting(form, writer, start);
    qInstallMessageHandler(before);
    const qint64 added = form.table().EventLines.count() - linesBefore;
    // Following is still on, so a fetch may be logging even now that the former handler is back;
    // the lock keeps the list still while it is summed.
    const QMutexLocker locker(&fetchedLock);
    qint64 total = 0;
    for (qint64 bytes : fetchedBytes)
        total += bytes;
    // A run without a fetch or an update divides by nothing: the mean fetch is then printed as 0
    // and the updates count as at least one.
    out << "Remote: today's day served by tools/eventlog-server.py, " << linesBefore
        << " lines at the start, asked every " << FollowSettings::MinimumIntervalSeconds << " s\n"
        << "  writer: as above, " << bench::megabytes(double(writer.bytes())) << " appended\n"
        << "  requests: " << fetchedBytes.size() << ", fetched per request "
        << bench::megabytes(fetchedBytes.empty() ? 0.0
                                                 : double(total) / double(fetchedBytes.size()))
        << " (the whole day: the request names a day, no part of it)\n"
        << "  lines added to the view: " << added << " in " << f.shown.size() - 1 << " updates, "
        << QString::number(double(added) / double(std::max<std::size_t>(1, f.shown.size() - 1)),
                           'f', 0)
        << " lines each\n"
        << "  longest UI stall while following: " << ms(f.longestStall) << "\n"
        << "  viewer CPU: " << QString::number(f.cpu / f.wall * 100, 'f', 1) << " % of one core\n";
    out.flush();
    return added == writer.log().back().lines;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBench(argc, argv, QStringLiteral("tallyglass-bench-follow"),
                                 [](QTextStream& out, const QStringList& folders) {
                                     // Only the first folder is used, for both parts.
                                     const bench::MonthFiles month =
                                         bench::monthFiles(folders.first());
                                     // Each part is run before the results are combined, so a
                                     // failure of the local one does not skip the remote one. The
                                     // exit code is 0 only if both added every line.
                                     const bool local = followMonth(out, month);
                                     const bool remote = followServerDay(out, month);
                                     return local && remote ? 0 : 1;
                                 });
}
