// Follows a month in the main window, a filter set, while a writer appends
// 20,000 lines a second to a new day's file: how soon the new rows show, the
// longest time the UI thread is held, the viewer's CPU and what its memory
// grows by.
#include "bench/BenchSupport.h"
#include "bench/WindowBench.h"
#include "events/EventFilter.h"
#include "ui/Filters.h"
#include "ui/Main.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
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

constexpr int LinesPerSecond = 20000;
constexpr int BatchMs = 10;
constexpr int WriteSeconds = 10;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Lines written so far, complete with their breaks, and when.
struct Written {
    double at = 0;
    qint64 lines = 0;
};

// Appends batches of lines to a file on a thread of its own, as a server
// would, and keeps when each batch was complete. Its CPU is its own.
class Writer {
public:
    Writer(QString path, QDate day, Clock::time_point start)
        : path_(std::move(path))
        , day_(day.toString(QStringLiteral("yyyy-MM-dd")).toStdString())
        , start_(start) {}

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
            for (int i = 0; i < batch; ++i, ++written) {
                const int second = int(written / LinesPerSecond);
                const int n = std::snprintf(line, sizeof line,
                                            "%s 12:%02d:%02d|Table|Table 'Oslo' hand %lld: "
                                            "seat 3 wins 2.00\r\n",
                                            day_.c_str(), second / 60 % 60, second % 60,
                                            static_cast<long long>(written));
                std::fwrite(line, 1, std::size_t(n), file);
                bytes_ += n;
            }
            std::fflush(file);
            log_.push_back({secondsSince(start_), written});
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

void waitWhile(const std::function<bool()>& busy) {
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

int followMonth(QTextStream& out, const QString& folder) {
    const bench::MonthFiles month = bench::monthFiles(folder);
    QTemporaryDir dir;
    for (const QString& name : month.names)
        QFile::link(QDir(folder).filePath(name), dir.filePath(name));
    const QDate today =
        QDate::fromString(month.names.last().mid(8, 10), QStringLiteral("yyyy-MM-dd")).addDays(1);
    const QString todayName =
        QStringLiteral("EventLog") + today.toString(QStringLiteral("yyyy-MM-dd")) + ".txt";
    const QString todayPath = dir.filePath(todayName);
    {
        QFile first(todayPath);
        first.open(QIODevice::WriteOnly);
        first.write(today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() +
                    " 11:59:59|Login|Player \"Ann\" logged in\r\n");
    }

    LoadedEvents loaded;
    bench::loadFiles(dir.path(), month.names + QStringList{todayName}, loaded);
    TMainForm form(loaded);
    TFilterForm filters(&form);
    form.FilterForm = &filters;
    form.resize(1200, 800);
    form.show();
    form.showLoadedEvents(loaded);
    waitWhile([&] { return form.isWorking(); });
    // A filter that keeps nearly every row: every row before the new ones is
    // copied into each update's rows, the most a filter can cost.
    filters.ExcludeStrings->setPlainText(QStringLiteral("no such text"));
    filters.OkBtn->click();
    ApplyFilters(form.table(), filters.settings());
    const int rowsBefore = form.table().rowCount();
    const int linesBefore = form.table().EventLines.count();
    form.setFollowing(true);
    waitWhile([&] { return form.isLooking(); });
    QElapsedTimer settle;
    settle.start();
    waitWhile([&] { return settle.elapsed() < 1000; });

    // The UI thread's longest stall: the gap between ticks of a fast timer.
    const Clock::time_point start = Clock::now();
    double lastTick = 0, longestStall = 0;
    std::vector<Written> shown; // lines shown, and when
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = secondsSince(start);
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
        const qint64 lines = form.table().EventLines.count() - linesBefore;
        if (shown.empty() || shown.back().lines != lines)
            shown.push_back({now, lines});
    });
    const qint64 rssBefore = bench::currentRssBytes();
    bench::resetPeakRss();
    const double cpuBefore = processCpuSeconds();
    tick.start(2);
    Writer writer(todayPath, today, start);
    writer.run(WriteSeconds);
    // The event loop as the program runs it, asleep while there is nothing to do.
    QEventLoop loop;
    QTimer::singleShot((WriteSeconds + 2) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();
    writer.join();
    const double wall = secondsSince(start);
    const double cpu = processCpuSeconds() - cpuBefore - writer.cpuSeconds();
    const qint64 rssAfter = bench::currentRssBytes();
    const qint64 peak = bench::peakRssBytes();

    // Each batch's lines show at the first tick that counts them.
    double worst = 0, sum = 0;
    std::size_t next = 0;
    for (const Written& batch : writer.log()) {
        while (next < shown.size() && shown[next].lines < batch.lines)
            ++next;
        if (next == shown.size()) {
            worst = 1e9;
            break;
        }
        const double latency = shown[next].at - batch.at;
        worst = std::max(worst, latency);
        sum += latency;
    }
    const qint64 added = form.table().EventLines.count() - linesBefore;
    const auto ms = [](double s) { return QString::number(s * 1000, 'f', 1) + " ms"; };
    out << "month: " << folder << ", " << rowsBefore << " rows shown of " << linesBefore
        << " lines, a filter set\n"
        << "writer: " << LinesPerSecond << " lines/s for " << WriteSeconds << " s in batches of "
        << BatchMs << " ms, " << writer.log().back().lines << " lines, "
        << bench::megabytes(double(writer.bytes())) << "\n"
        << "lines added to the view: " << added << ", rows now " << form.table().rowCount() << "\n"
        << "new rows shown after, worst: " << ms(worst) << " (limit 1500 ms), mean "
        << ms(sum / double(writer.log().size())) << ", updates " << shown.size() - 1 << "\n"
        << "longest UI stall while following: " << ms(longestStall) << " (limit 16 ms)\n"
        << "viewer CPU: " << QString::number(cpu / wall * 100, 'f', 1) << " % of one core over "
        << QString::number(wall, 'f', 1) << " s (limit 15 %; the writer's own "
        << QString::number(writer.cpuSeconds(), 'f', 2) << " s taken out)\n"
        << "memory: grew by " << bench::megabytes(double(rssAfter - rssBefore)) << " for "
        << bench::megabytes(double(writer.bytes())) << " appended (peak "
        << bench::megabytes(double(peak - rssBefore)) << " above the start)\n";
    out.flush();
    return added == writer.log().back().lines ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBench(argc, argv, QStringLiteral("tallyglass-bench-follow"),
                                 [](QTextStream& out, const QStringList& folders) {
                                     return followMonth(out, folders.first());
                                 });
}
