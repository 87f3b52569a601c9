// Times the find in the list on a month of daily event logs: a find that
// meets no row, beside `grep -F -i -c` of the same text over the same files,
// and the count of the rows that hold a common text. Then the strip of
// events over time: its counts alone, and in the window offscreen, from the
// rows of a rebuild on screen to the strip on screen (target 100 ms).
#include "bench/BenchSupport.h"
#include "events/EventFilter.h"
#include "events/RowFind.h"
#include "events/TimeBuckets.h"
#include "ui/Main.h"
#include "ui/TimeStrip.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <thread>

namespace {

using bench::bestCommand;
using bench::bestOf;
using bench::Runs;

const WorkProgress& Running = WorkProgress::none();

QString ms(double seconds) {
    return QString::number(seconds * 1000, 'f', 1) + " ms";
}

// The grep of text over the files, its count summed.
double grepCount(const QString& text, const QString& fileArgs, QString* count) {
    return bestCommand("LC_ALL=C grep -F -i -c -- " + bench::shellQuote(text) + fileArgs +
                           " | awk -F: '{ n += $NF } END { print n }'",
                       count);
}

// From a rebuild's rows on screen to the strip on screen.
struct StripTimes {
    double rows = 1e30;
    double strip = 1e30;
};

template <class Rebuild> StripTimes timeStrip(TMainForm& form, Rebuild rebuild, int runs = Runs) {
    auto* strip = form.findChild<TimeStrip*>();
    StripTimes best;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        rebuild();
        form.EView->viewport()->repaint();
        const auto rowsShown = std::chrono::steady_clock::now();
        while (!strip->hasBuckets())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        strip->repaint();
        const auto stripShown = std::chrono::steady_clock::now();
        best.rows = std::min(best.rows, std::chrono::duration<double>(rowsShown - start).count());
        best.strip =
            std::min(best.strip, std::chrono::duration<double>(stripShown - rowsShown).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        out << "usage: tallyglass-bench-find FOLDER\n"
               "  FOLDER holds EventLog*.txt files, e.g. from\n"
               "  tallyglass-gen --out FOLDER --days 30 --bytes 1G\n";
        return 2;
    }
    const QString folder = QDir(args[0]).absolutePath();
    const QStringList names = bench::eventLogFiles(folder);
    if (names.isEmpty()) {
        out << "no EventLog*.txt files in " << folder << "\n";
        return 1;
    }
    const double bytes = double(bench::totalBytes(folder, names));
    const QString fileArgs = bench::shellFileArguments(folder, names);

    LoadedEvents loaded;
    bench::loadFiles(folder, names, loaded);
    TMainForm form(loaded);
    form.show();
    QCoreApplication::processEvents();
    // The first rebuild, the load's own: one run, the first pass over the
    // loaded text. It also leaves nothing else at work while the find is timed.
    const StripTimes afterLoad = timeStrip(
        form, [&] { form.showLoadedEvents(loaded); }, 1);
    EventTable& table = form.table();
    const int lines = table.EventLines.count();
    out << "files             " << names.size() << ", " << bench::megabytes(bytes) << ", " << lines
        << " lines, " << std::thread::hardware_concurrency() << " cores\n\n";

    // The reference reads the same files from the page cache.
    bench::timeCommand("cat" + fileArgs + " > /dev/null");
    FilterSettings oneDay;
    const QString secondDay = names.value(1, names.first()).mid(8, 10);
    oneDay.StartTime = secondDay + " 00:00:00";
    oneDay.EndTime = secondDay + " 23:59:59";
    struct Case {
        QString name;
        QString text;
    };
    const Case cases[] = {{"no row holds it", "no such event"},
                          {"no row holds it, many near misses", "logged in twice"},
                          {"a common text", "reconnected"}};
    out << "RowFind, all rows   find next, all passed   count         grep -F -i -c (reference)"
           "   next / grep (target 1.0x)\n";
    for (const Case& c : cases) {
        QString grepOutput;
        const double grep = grepCount(c.text, fileArgs, &grepOutput);
        const RowFind find(table.EventLines, table.rows(), {c.text, false});
        std::optional<FindHit> hit;
        // From the last row: the find passes every row before it answers.
        const double next = bestOf([&] { hit = find.next(lines - 1, false, Running); });
        std::optional<int> count;
        const double counting = bestOf([&] { count = find.count(Running); });
        out << "\"" << c.text << "\" (" << c.name << ")\n"
            << "                    " << qSetFieldWidth(10) << Qt::left << ms(next)
            << qSetFieldWidth(0) << (hit && hit->row >= 0 ? " found  " : " none   ") << "      "
            << qSetFieldWidth(8) << ms(counting) << qSetFieldWidth(0) << " " << *count << " rows   "
            << qSetFieldWidth(10) << ms(grep) << qSetFieldWidth(0) << " " << grepOutput
            << " lines     " << QString::number(next / grep, 'f', 2) << "x\n";
    }

    out << "\ncountByTime       ";
    const double allRows = bestOf([&] { countByTime(table.EventLines, table.rows(), Running); });
    ApplyFilters(table, oneDay);
    const int dayRows = table.rowCount();
    const double filteredRows =
        bestOf([&] { countByTime(table.EventLines, table.rows(), Running); });
    out << ms(allRows) << " over " << lines << " rows, " << ms(filteredRows) << " over the "
        << dayRows << " rows of " << secondDay << "\n";

    const StripTimes all = timeStrip(form, [&] { table.ShowAllEvents(); });
    const StripTimes day = timeStrip(form, [&] { ApplyFilters(table, oneDay); });
    out << "strip in the window, after the rows are on screen (target 100 ms):\n"
        << "  the load's rebuild  " << ms(afterLoad.strip)
        << " (one run; rebuild and paint of the rows " << ms(afterLoad.rows) << ")\n"
        << "  all " << lines << " rows       " << ms(all.strip)
        << " (rebuild and paint of the rows " << ms(all.rows) << ")\n"
        << "  " << secondDay << ", " << dayRows << " rows  " << ms(day.strip)
        << " (rebuild and paint of the rows " << ms(day.rows) << ")\n";
    return 0;
}
