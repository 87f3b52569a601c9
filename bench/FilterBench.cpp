// Times the filtered rebuild on a month of daily event logs, beside `grep -F -i -c`
// of the include string over the same files, and the export of the rows shown,
// beside `cp` of the same files. Given a second month, the two take turns in
// every run and each figure of the second is printed beside the first's.
#include "bench/BenchSupport.h"
#include "events/EventExport.h"
#include "events/EventFilter.h"
#include "platform/WorkPool.h"
#include "tests/support/EventViews.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <memory>

namespace {

using bench::Runs;

QString ms(double seconds) {
    return QString::number(seconds * 1000, 'f', 0) + " ms";
}

// Turns a list of box numbers into the full array: {6, 12} sets those two and leaves the rest
// false. Each number must be below TypeCount, as the index isn't checked.
std::array<bool, FilterSettings::TypeCount> checked(std::initializer_list<int> boxes) {
    std::array<bool, FilterSettings::TypeCount> states{};
    for (int box : boxes)
        states[std::size_t(box)] = true;
    return states;
}

struct Case {
    QString name;
    FilterSettings settings;
};

// A month loaded into a table of its own, with the cases set for its days.
struct Month : bench::MonthFiles {
    LoadedEvents loaded;
    HeadlessView view;
    // Built on view, which therefore has to be declared before it.
    EventTable table{view};
    int lines = 0;
    std::vector<Case> cases;
};

// The two times are the best of the runs, while kept is simply the last run's count, since the
// same filter over the same lines keeps the same rows.
struct CaseFigures {
    double time = 1e30;
    int kept = 0;
    double oneThread = 1e30;
};

// Each time is the best of the month's runs.
struct FilterFigures {
    double grep = 1e30;
    QString grepCount;
    std::vector<CaseFigures> cases;
    // 1e30 lets std::min take the first run. In exportAll it also marks that no export was
    // measured, which both print functions test for.
    double cp = 1e30, cpSync = 1e30, exportFiltered = 1e30, exportAll = 1e30;
    double filteredBytes = 0, allBytes = 0;
};

std::unique_ptr<Month> loadMonth(const QString& folder, const QString& include) {
    auto month = std::make_unique<Month>();
    // Fills only the base part, the file list and its sizes; the table and the cases follow below.
    static_cast<bench::MonthFiles&>(*month) = bench::monthFiles(folder);
    bench::loadFiles(folder, month->names, month->loaded);
    month->table.HandOver(month->loaded.LoadedLines);
    // Counted in the table, since the lines have been handed over to it.
    month->lines = month->table.EventLines.count();

    // Skips the eight letters of "EventLog" and takes the ten characters after them as the day.
    // There must be at least one file, which main checks before it calls this.
    const QString firstDay = month->names.first().mid(8, 10);
    std::vector<Case>& cases = month->cases;
    cases.resize(4);
    // Case (a) keeps its settings as constructed.
    cases[0].name = "(a) as created";
    cases[1].name = "(b) " + firstDay + ", Login + Table";
    // The whole first day, from its first second to its last, with two boxes checked and no text
    // to include or exclude.
    cases[1].settings.StoreSettings(firstDay + " 00:00:00", firstDay + " 23:59:59",
                                    checked({6, 12}), u"", u"");
    cases[2].name = "(c) include \"" + include + "\"";
    // Hands the settings their own start and end back, so that only the boxes and the include
    // string change.
    cases[2].settings.StoreSettings(cases[2].settings.StartTime, cases[2].settings.EndTime,
                                    checked({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), include,
                                    u"");
    cases[3].name = "(d) exclude heartbeat, deposit, rake";
    // The exclude text holds one word a line, as its line breaks show.
    cases[3].settings.StoreSettings(cases[3].settings.StartTime, cases[3].settings.EndTime,
                                    checked({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), u"",
                                    u"heartbeat\r\ndeposit\r\nrake");
    return month;
}

// One run of every figure of the month, each kept where it beats the runs
// before. The reference grep reads the same files from the page cache.
void measureOnce(Month& month, const QString& include, const QDir& scratch, bool exporting,
                 FilterFigures& best) {
    EventTable& table = month.table;
    // Over several files grep prints "name:count" for each, and awk adds up the last fields: "x:3"
    // and "y:4" give 7. For a single file grep prints the bare count, which is then the last field
    // as well. The "--" keeps an include string that begins with a dash from being read as an
    // option.
    best.grep =
        std::min(best.grep, bench::timeCommand("LC_ALL=C grep -F -i -c -- " +
                                                   bench::shellQuote(include) + month.fileArgs +
                                                   " | awk -F: '{ n += $NF } END { print n }'",
                                               &best.grepCount));

    // Grows the list in the first run only; later runs find it at full size and keep their earlier
    // bests.
    best.cases.resize(month.cases.size());
    for (std::size_t i = 0; i < month.cases.size(); ++i) {
        const FilterSettings& settings = month.cases[i].settings;
        CaseFigures& c = best.cases[i];
        c.time = std::min(c.time, bench::secondsOf([&] { ApplyFilters(table, settings); }));
        // Read after ApplyFilters, while the table shows this case's rows.
        c.kept = table.rowCount();
        // Calls filterLines directly on all the table's lines and drops the result, so the rows
        // that ApplyFilters has just set stay as they are.
        c.oneThread = std::min(c.oneThread, bench::secondsOf([&] {
                                   filterLines(table.EventLines, settings, FilterPass{1});
                               }));
    }

    if (!exporting)
        return;
    // The export, beside cp of the same files to the same disk; each run
    // writes new files, as the first export of a name does. The export waits
    // for its bytes to reach the disk before it replaces the file, so cp
    // followed by a sync of the copies is timed too.
    const QString copies = scratch.filePath("copies");
    const QString exported = scratch.filePath("export.txt");
    // Sets the table to the rows of case (c) before the clock starts, so that only the writing is
    // timed.
    ApplyFilters(table, month.cases[2].settings);
    QFile::remove(exported);
    best.exportFiltered =
        std::min(best.exportFiltered,
                 bench::secondsOf([&] { exportEvents(table.EventLines, table.rows(), exported); }));
    // The size has to be taken now, because the file is removed before the full export.
    best.filteredBytes = double(QFileInfo(exported).size());
    // Lifts the filter of case (c), so that the second export writes every row.
    table.ShowAllEvents();
    // Clearing and making the folder isn't timed; cp then writes new files, as the export does.
    bench::timeCommand("rm -rf " + bench::shellQuote(copies) + "; mkdir " +
                       bench::shellQuote(copies));
    const double copy =
        bench::timeCommand("cp" + month.fileArgs + " " + bench::shellQuote(copies) + "/");
    const double sync = bench::timeCommand("sync -d " + bench::shellQuote(copies) + "/*");
    best.cp = std::min(best.cp, copy);
    // The best sum of a single run, not the sum of two bests: runs of 1.0 + 0.5 and 0.9 + 0.8 s
    // give 0.9 for cp and 1.5 for cp with sync.
    best.cpSync = std::min(best.cpSync, copy + sync);
    // The copies go before the full export, so the disk needn't hold both at once.
    bench::timeCommand("rm -rf " + bench::shellQuote(copies));
    QFile::remove(exported);
    best.exportAll =
        std::min(best.exportAll,
                 bench::secondsOf([&] { exportEvents(table.EventLines, table.rows(), exported); }));
    best.allBytes = double(QFileInfo(exported).size());
    QFile::remove(exported);
}

void printMonth(QTextStream& out, const Month& m, const QString& include, const FilterFigures& f) {
    out << "files             " << m.names.size() << ", " << bench::megabytes(m.bytes) << ", "
        << m.lines << " lines, " << WorkPool::coreCount() << " cores\n";
    out << "grep -F -i -c     " << ms(f.grep) << " (reference), " << f.grepCount << " lines hold \""
        << include << "\"\n\n";
    // A field width stays set for all that follows, so it goes back to 0 before plain text, here
    // and in the rows below.
    out << qSetFieldWidth(40) << Qt::left << "ApplyFilters" << qSetFieldWidth(0)
        << "time      rows kept          throughput      / grep (target 1.0x)  one thread\n";
    for (std::size_t i = 0; i < m.cases.size(); ++i) {
        // Figures and cases share their index, as measureOnce fills them in the order of
        // month.cases.
        const CaseFigures& c = f.cases[i];
        out << qSetFieldWidth(40) << Qt::left << m.cases[i].name << qSetFieldWidth(8) << Qt::right
            << ms(c.time) << qSetFieldWidth(0) << "  " << qSetFieldWidth(9) << c.kept
            << qSetFieldWidth(0) << " (" << QString::number(100.0 * c.kept / m.lines, 'f', 2)
            << "%)  " << QString::number(m.bytes / c.time / 1e9, 'f', 2) << " GB/s  "
            << QString::number(m.lines / c.time / 1e6, 'f', 0) << " M lines/s  "
            << QString::number(c.time / f.grep, 'f', 2) << "x                " << ms(c.oneThread)
            << "\n";
    }
    // Still at its starting value, so the export was left out and there is nothing more to print.
    if (f.exportAll == 1e30)
        return;
    out << "\ncp of the files   " << ms(f.cp) << " (reference); with sync -d of the copies "
        << ms(f.cpSync) << "\n";
    out << "export (c) rows   " << ms(f.exportFiltered) << ", " << bench::megabytes(f.filteredBytes)
        << "\n";
    out << "export all rows   " << ms(f.exportAll) << ", " << bench::megabytes(f.allBytes) << ", "
        << QString::number(f.allBytes / f.exportAll / 1e9, 'f', 2)
        << " GB/s = " << QString::number(f.exportAll / f.cp, 'f', 2) << "x cp (target 2x), "
        << QString::number(f.exportAll / f.cpSync, 'f', 2) << "x cp + sync\n";
}

void printMonths(QTextStream& out, const Month& a, const Month& b, const QString& include,
                 const FilterFigures& fa, const FilterFigures& fb) {
    bench::SideBySide side(out, {a.folder, b.folder});
    side.figure("files", a.names.size(), b.names.size(), 0, {});
    side.figure("MB", a.bytes / 1e6, b.bytes / 1e6, 1, {});
    side.figure("lines", a.lines, b.lines, 0, {},
                QString::number(WorkPool::coreCount()) + " cores");
    side.milliseconds("grep -F -i -c", fa.grep, fb.grep, 0, "(reference)");
    // grepCount is awk's text, turned into a number here so that the line gets a ratio; a count of
    // 0 in the first month prints a dash instead.
    side.figure("lines holding \"" + include + "\"", fa.grepCount.toDouble(),
                fb.grepCount.toDouble(), 0, {}, "(grep)");
    // loadMonth gives both months the same four cases in the same order, so one index serves both.
    for (std::size_t i = 0; i < a.cases.size(); ++i) {
        const CaseFigures& ca = fa.cases[i];
        const CaseFigures& cb = fb.cases[i];
        const QString& nameA = a.cases[i].name;
        const QString& nameB = b.cases[i].name;
        // Only case (b) has the month's first day in its name, so its heading names both months'
        // cases where those days differ.
        side.heading("ApplyFilters " + (nameA == nameB ? nameA : nameA + " / " + nameB));
        side.milliseconds("  time", ca.time, cb.time, 0,
                          bench::both(ca.time / fa.grep, cb.time / fb.grep, 2) +
                              "x grep (target 1.0x)");
        // The note gives the share of each month's own lines: 250 kept of 10000 is 2.50.
        side.figure("  rows kept", ca.kept, cb.kept, 0, {},
                    bench::both(100.0 * ca.kept / a.lines, 100.0 * cb.kept / b.lines, 2) + "%");
        // Bytes over seconds, in units of 1e9: 1e9 bytes in 0.5 s print as 2.00 GB/s.
        side.figure("  throughput", a.bytes / ca.time / 1e9, b.bytes / cb.time / 1e9, 2, "GB/s");
        side.figure("  lines a second", a.lines / ca.time / 1e6, b.lines / cb.time / 1e6, 0, "M");
        side.milliseconds("  one thread", ca.oneThread, cb.oneThread, 0);
    }
    // Checking the first month is enough, as exporting is the same for both.
    if (fa.exportAll == 1e30)
        return;
    side.heading("export");
    side.milliseconds("cp of the files", fa.cp, fb.cp, 0, "(reference)");
    side.milliseconds("cp + sync -d of the copies", fa.cpSync, fb.cpSync, 0, "(reference)");
    side.milliseconds("export (c) rows", fa.exportFiltered, fb.exportFiltered, 0);
    side.figure("export (c) size", fa.filteredBytes / 1e6, fb.filteredBytes / 1e6, 1, "MB");
    side.milliseconds(
        "export all rows", fa.exportAll, fb.exportAll, 0,
        bench::both(fa.exportAll / fa.cp, fb.exportAll / fb.cp, 2) + "x cp (target 2x), " +
            bench::both(fa.exportAll / fa.cpSync, fb.exportAll / fb.cpSync, 2) + "x cp + sync");
    side.figure("export all size", fa.allBytes / 1e6, fb.allBytes / 1e6, 1, "MB");
    side.figure("export all throughput", fa.allBytes / fa.exportAll / 1e9,
                fb.allBytes / fb.exportAll / 1e9, 2, "GB/s");
}

int usage(QTextStream& out) {
    bench::printUsage(out, "tallyglass-bench-filter", " [--include TEXT] [--no-export]",
                      {"--generate [OTHER_FOLDER] [--include TEXT] [--no-export]"});
    out << "  --generate writes tallyglass-gen --days 30 --bytes 1G --seed 1 into a\n"
           "  temporary folder first and measures that as FOLDER.\n"
           "  --include sets the include string of case (c) (default \"reconnected\",\n"
           "  about 1% of the generated lines).\n"
           "  --no-export leaves out the export and cp, which write the files' size\n"
           "  each run (for a year, say).\n";
    // main returns this as the exit code for a wrong command line.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QString include = QStringLiteral("reconnected");
    bool generate = false;
    bool exporting = true;
    std::optional<QStringList> folders =
        bench::monthFolders(app.arguments().mid(1), [&](const QStringList& args, qsizetype& i) {
            // Takes the next argument as its value and leaves i on it. As the last word, --include
            // has no value, falls through to the false below, and monthFolders then gives no
            // answer, which leads to the usage.
            if (args[i] == "--include" && i + 1 < args.size())
                include = args[++i];
            else if (args[i] == "--generate")
                generate = true;
            else if (args[i] == "--no-export")
                exporting = false;
            else
                return false;
            return true;
        });
    // The generated month counts as a folder: --generate alone makes one and with a folder two,
    // while with two folders it makes three and ends in the usage.
    if (!folders || folders->size() + int(generate) < 1 || folders->size() + int(generate) > 2)
        return usage(out);

    // Holds the generated month, the copies and the export, and is removed with its contents when
    // main returns.
    QTemporaryDir scratch(QDir::tempPath() + "/tallyglass-bench-filter-XXXXXX");
    if (generate) {
        const QString folder = scratch.filePath("month");
        // Found relative to the bench's own executable, so the folder it is started from doesn't
        // matter.
        const QString gen = QCoreApplication::applicationDirPath() + "/../tools/gen/tallyglass-gen";
        out << "generating 30 days, 1 GB into " << folder << " ...\n";
        // Flushed so that the message shows before the long wait rather than after it.
        out.flush();
        bench::timeCommand(bench::shellQuote(gen) + " --out " + bench::shellQuote(folder) +
                           " --days 30 --bytes 1G --seed 1");
        // Put in front, so that the generated month is the first one and the base of the ratios.
        folders->prepend(folder);
    }
    std::vector<std::unique_ptr<Month>> months;
    for (const QString& folder : *folders) {
        // Has to come before loadMonth, which takes the first file's name without checking that
        // there is one.
        if (bench::eventLogFiles(folder).isEmpty()) {
            out << "no EventLog*.txt files in " << folder << "\n";
            return 1;
        }
        months.push_back(loadMonth(folder, include));
    }

    // Reads all the files once more after every month is loaded, so that grep and cp start from
    // the page cache in the first run too.
    for (const auto& month : months)
        bench::timeCommand("cat" + month->fileArgs + " > /dev/null");
    std::vector<FilterFigures> figures(months.size());
    // The months take turns within each run, so that both meet much the same state of the machine.
    for (int run = 0; run < Runs; ++run)
        for (std::size_t m = 0; m < months.size(); ++m)
            measureOnce(*months[m], include, QDir(scratch.path()), exporting, figures[m]);

    if (months.size() == 1)
        printMonth(out, *months[0], include, figures[0]);
    else
        printMonths(out, *months[0], *months[1], include, figures[0], figures[1]);
    return 0;
}
