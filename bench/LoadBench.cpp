// Times loading a month of daily event logs: reading the files, the hand-over
// to the event table and the unfiltered rebuild, beside `wc -l` of the same
// files, and reports the memory that the lines cost. Given a second month, it
// loads the two in turn and prints each figure of the second beside the first's.
#include "bench/BenchSupport.h"
#include "events/EventTable.h"
#include "platform/PlatformError.h"
#include "tests/support/EventViews.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

constexpr int LoadRuns = 3;

struct LoadRun {
    double load = 0;
    double handOver = 0;
    double showAll = 0;
    double total() const { return load + handOver + showAll; }
};

struct LoadFigures : bench::MonthFiles {
    QString wcLines;
    double wc = 0;
    QList<LoadRun> runs;
    // Of the last run.
    int lines = 0;
    double held = 0;
    double peak = 0;
    double anonPeak = 0;
};

LoadFigures prepare(const QString& folder) {
    LoadFigures month;
    static_cast<bench::MonthFiles&>(month) = bench::monthFiles(folder);
    // Warm the page cache so both sides read from memory.
    bench::timeCommand("cat" + month.fileArgs + " > /dev/null");
    QString wcOutput;
    month.wc = bench::timeCommand("wc -l" + month.fileArgs + " | tail -n 1", &wcOutput);
    month.wcLines = wcOutput.section(' ', 0, 0, QString::SectionSkipEmpty);
    return month;
}

void empty(EventTable& table, LoadedEvents& loaded) {
    table.EventLines.clear();
    table.ShowAllEvents();
    loaded.LoadedLines.clear();
}

// One load of the month into an empty table; throws PlatformError as the
// viewer's load does when memory runs out.
void loadOnce(LoadFigures& month, EventTable& table, LoadedEvents& loaded) {
    LoadRun run;
    run.load = bench::secondsOf([&] { bench::loadFiles(month.folder, month.names, loaded); });
    run.handOver = bench::secondsOf([&] { table.HandOver(loaded.LoadedLines); });
    run.showAll = bench::secondsOf([&] { table.ShowAllEvents(); });
    month.runs << run;
    month.lines = table.EventLines.count();
    month.held = double(table.EventLines.bytesHeld());
    month.peak = std::max(month.peak, double(bench::peakRssBytes()));
    month.anonPeak = std::max(month.anonPeak, double(bench::peakAnonBytes()));
}

QString ms(double seconds, int decimals = 0) {
    return QString::number(seconds * 1000, 'f', decimals);
}

double perLine(double bytes, int lines) {
    return bytes / std::max(lines, 1);
}

void printRuns(QTextStream& out, const LoadFigures& m) {
    for (int run = 0; run < m.runs.size(); ++run)
        out << "load " << run + 1 << "           " << ms(m.runs[run].total())
            << " ms = " << QString::number(m.runs[run].total() / m.wc, 'f', 2) << "x wc -l"
            << (run == 0 ? " (fresh memory)" : "") << "\n";
}

void printMonth(QTextStream& out, const LoadFigures& m) {
    printRuns(out, m);
    const LoadRun& last = m.runs.last();
    const double total = last.total();
    out << "\nfiles            " << m.names.size() << ", " << bench::megabytes(m.bytes) << ", "
        << m.lines << " lines (wc -l: " << m.wcLines << ")\n";
    out << "wc -l            " << ms(m.wc) << " ms (reference)\n";
    out << "last load:\n";
    out << "LoadLocalFiles   " << ms(last.load) << " ms\n";
    out << "hand-over        " << ms(last.handOver, 3) << " ms\n";
    out << "ShowAllEvents    " << ms(last.showAll, 3) << " ms\n";
    out << "total            " << ms(total) << " ms = " << QString::number(total / m.wc, 'f', 2)
        << "x wc -l (target 8x)\n";
    out << "bytes held/line  " << QString::number(perLine(m.held, m.lines), 'f', 1) << " (file "
        << QString::number(perLine(m.bytes, m.lines), 'f', 1) << ")\n";
    out << "peak RSS         " << bench::megabytes(m.peak) << " = "
        << QString::number(m.peak / m.bytes, 'f', 3) << "x file bytes (VmHWM; target 2.5x)\n";
    out << "peak anonymous   " << bench::megabytes(m.anonPeak) << " = "
        << QString::number(m.anonPeak / m.bytes, 'f', 3) << "x file bytes (RssAnon)\n";
}

void printMonths(QTextStream& out, const LoadFigures& a, const LoadFigures& b) {
    bench::SideBySide side(out, {a.folder, b.folder});
    const auto timesWc = [&](double first, double second) {
        return bench::both(first / a.wc, second / b.wc, 2) + "x wc -l";
    };
    for (int run = 0; run < a.runs.size(); ++run)
        side.milliseconds(QStringLiteral("load %1").arg(run + 1), a.runs[run].total(),
                          b.runs[run].total(), 0,
                          timesWc(a.runs[run].total(), b.runs[run].total()) +
                              (run == 0 ? " (first month in fresh memory)" : ""));
    side.heading({});
    side.figure(QStringLiteral("files"), a.names.size(), b.names.size(), 0, QString());
    side.figure(QStringLiteral("MB"), a.bytes / 1e6, b.bytes / 1e6, 1, QString());
    side.figure(QStringLiteral("lines"), a.lines, b.lines, 0, QString(),
                "wc -l: " + a.wcLines + " / " + b.wcLines);
    side.milliseconds(QStringLiteral("wc -l"), a.wc, b.wc, 0, QStringLiteral("(reference)"));
    side.heading(QStringLiteral("last load:"));
    const LoadRun& lastA = a.runs.last();
    const LoadRun& lastB = b.runs.last();
    side.milliseconds(QStringLiteral("LoadLocalFiles"), lastA.load, lastB.load, 0);
    side.milliseconds(QStringLiteral("hand-over"), lastA.handOver, lastB.handOver, 3);
    side.milliseconds(QStringLiteral("ShowAllEvents"), lastA.showAll, lastB.showAll, 3);
    side.milliseconds(QStringLiteral("total"), lastA.total(), lastB.total(), 0,
                      timesWc(lastA.total(), lastB.total()) + " (target 8x)");
    side.figure(QStringLiteral("bytes held/line"), perLine(a.held, a.lines),
                perLine(b.held, b.lines), 1, QString(),
                "file " + bench::both(perLine(a.bytes, a.lines), perLine(b.bytes, b.lines), 1));
    side.figure(QStringLiteral("peak RSS"), a.peak / 1e6, b.peak / 1e6, 1, QStringLiteral("MB"),
                bench::both(a.peak / a.bytes, b.peak / b.bytes, 2) + "x file bytes (target 2.5x)");
}

// The month read from the disk, beside wc -l read from the disk; nothing
// where the page cache cannot be emptied.
void printColdLoad(QTextStream& out, LoadFigures& month, EventTable& table, LoadedEvents& loaded) {
    if (!bench::dropPageCache()) {
        out << "cold load        not measured: emptying the page cache needs root\n";
        return;
    }
    const double wc = bench::timeCommand("wc -l" + month.fileArgs);
    empty(table, loaded);
    bench::dropPageCache();
    const double load = bench::secondsOf([&] {
        bench::loadFiles(month.folder, month.names, loaded);
        table.HandOver(loaded.LoadedLines);
        table.ShowAllEvents();
    });
    out << "cold load        " << ms(load) << " ms = " << QString::number(load / wc, 'f', 2)
        << "x wc -l from the disk (" << ms(wc) << " ms)\n";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    bool cold = false;
    const std::optional<QStringList> folders =
        bench::monthFolders(app.arguments().mid(1), [&](const QStringList& args, qsizetype& i) {
            if (args[i] != "--cold")
                return false;
            cold = true;
            return true;
        });
    if (!folders || folders->isEmpty() ||
        std::any_of(folders->begin(), folders->end(),
                    [](const QString& f) { return bench::eventLogFiles(f).isEmpty(); })) {
        bench::printUsage(out, "tallyglass-bench", " [--cold]");
        out << "  --cold also loads the month from the disk, beside wc -l (needs root).\n";
        return 2;
    }
    QList<LoadFigures> months;
    for (const QString& folder : *folders)
        months << prepare(folder);

    // The first load touches memory the process never had; on a virtual
    // machine that costs more than the work itself. Later loads reuse what the
    // previous one gave back, as a second month loaded in a session does.
    HeadlessView view;
    EventTable table(view);
    LoadedEvents loaded;
    for (int run = 0; run < LoadRuns; ++run) {
        for (LoadFigures& month : months) {
            empty(table, loaded);
            // The peak that counts is the month's own, not the other's left behind.
            if (months.size() > 1)
                bench::resetPeakRss();
            try {
                loadOnce(month, table, loaded);
            } catch (const PlatformError& e) {
                // Past the memory at hand (a 32-bit build, say) the load fails as in the viewer.
                if (months.size() == 1)
                    printRuns(out, month);
                out << "load " << run + 1 << " failed"
                    << (months.size() > 1 ? " for " + month.folder : QString()) << ": " << e.text()
                    << "\n";
                return 1;
            }
        }
    }
    if (months.size() == 1) {
        printMonth(out, months[0]);
        if (cold)
            printColdLoad(out, months[0], table, loaded);
    } else
        printMonths(out, months[0], months[1]);
    return 0;
}
