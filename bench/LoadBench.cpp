// Times loading a month of daily event logs: reading the files, the hand-over
// to the event table and the unfiltered rebuild, beside `wc -l` of the same
// files, and reports the memory that the lines cost.
#include "bench/BenchSupport.h"
#include "events/EventTable.h"
#include "platform/PlatformError.h"
#include "tests/support/EventViews.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 2) {
        out << "usage: tallyglass-bench FOLDER\n"
               "  FOLDER holds EventLog*.txt files, e.g. from\n"
               "  tallyglass-gen --out FOLDER --days 30 --bytes 1G\n";
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QStringList names = bench::eventLogFiles(folder);
    const double bytes = double(bench::totalBytes(folder, names));
    const QString fileArgs = bench::shellFileArguments(folder, names);

    // Warm the page cache so both sides read from memory.
    bench::timeCommand("cat" + fileArgs + " > /dev/null");
    QString wcOutput;
    const double wc = bench::timeCommand("wc -l" + fileArgs + " | tail -n 1", &wcOutput);

    // The first load touches memory the process never had; on a virtual
    // machine that costs more than the work itself. Later loads reuse what the
    // previous one gave back, as a second month loaded in a session does.
    HeadlessView view;
    EventTable table(view);
    LoadedEvents loaded;
    double load = 0, handOver = 0, showAll = 0;
    QList<double> totals;
    for (int run = 0; run < 3; ++run) {
        table.EventLines.clear();
        table.ShowAllEvents();
        loaded.LoadedLines.clear();
        try {
            load = bench::secondsOf([&] { bench::loadFiles(folder, names, loaded); });
        } catch (const PlatformError& e) {
            // Past the memory at hand (a 32-bit build, say) the load fails as in the viewer.
            out << "load " << run + 1 << " failed: " << e.text() << "\n";
            return 1;
        }
        handOver = bench::secondsOf([&] { table.HandOver(loaded.LoadedLines); });
        showAll = bench::secondsOf([&] { table.ShowAllEvents(); });
        totals << load + handOver + showAll;
        out << "load " << run + 1 << "           " << QString::number(totals.last() * 1000, 'f', 0)
            << " ms = " << QString::number(totals.last() / wc, 'f', 2) << "x wc -l"
            << (run == 0 ? " (fresh memory)" : "") << "\n";
    }
    const double total = totals.last();

    const int lines = table.EventLines.count();
    const double held = double(table.EventLines.bytesHeld());
    const double peak = double(bench::peakRssBytes());

    out << "\nfiles            " << names.size() << ", " << bench::megabytes(bytes) << ", " << lines
        << " lines (wc -l: " << wcOutput.section(' ', 0, 0, QString::SectionSkipEmpty) << ")\n";
    out << "wc -l            " << QString::number(wc * 1000, 'f', 0) << " ms (reference)\n";
    out << "last load:\n";
    out << "LoadLocalFiles   " << QString::number(load * 1000, 'f', 0) << " ms\n";
    out << "hand-over        " << QString::number(handOver * 1000, 'f', 3) << " ms\n";
    out << "ShowAllEvents    " << QString::number(showAll * 1000, 'f', 3) << " ms\n";
    out << "total            " << QString::number(total * 1000, 'f', 0)
        << " ms = " << QString::number(total / wc, 'f', 2) << "x wc -l (target 8x)\n";
    out << "bytes held/line  " << QString::number(held / std::max(lines, 1), 'f', 1) << " (file "
        << QString::number(bytes / std::max(lines, 1), 'f', 1) << ")\n";
    out << "peak RSS         " << bench::megabytes(peak) << " = "
        << QString::number(peak / bytes, 'f', 2) << "x file bytes (target 2.5x)\n";
    return 0;
}
