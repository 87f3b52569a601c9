// Times the filtered rebuild on a month of daily event logs, beside `grep -F -i -c`
// of the include string over the same files, and the export of the rows shown,
// beside `cp` of the same files.
#include "bench/BenchSupport.h"
#include "events/EventExport.h"
#include "events/EventFilter.h"
#include "tests/support/EventViews.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <thread>

namespace {

using bench::bestCommand;
using bench::bestOf;
using bench::Runs;

QString ms(double seconds) {
    return QString::number(seconds * 1000, 'f', 0) + " ms";
}

std::array<bool, FilterSettings::TypeCount> checked(std::initializer_list<int> boxes) {
    std::array<bool, FilterSettings::TypeCount> states{};
    for (int box : boxes)
        states[std::size_t(box)] = true;
    return states;
}

int usage(QTextStream& out) {
    out << "usage: tallyglass-bench-filter FOLDER [--include TEXT]\n"
           "       tallyglass-bench-filter --generate [--include TEXT]\n"
           "  FOLDER holds EventLog*.txt files, e.g. from\n"
           "  tallyglass-gen --out FOLDER --days 30 --bytes 1G --seed 1;\n"
           "  --generate writes that set into a temporary folder first.\n"
           "  --include sets the include string of case (c) (default \"reconnected\",\n"
           "  about 1% of the generated lines).\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    QString folder;
    QString include = QStringLiteral("reconnected");
    bool generate = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--include" && i + 1 < args.size())
            include = args[++i];
        else if (args[i] == "--generate")
            generate = true;
        else if (!args[i].startsWith("--") && folder.isEmpty())
            folder = args[i];
        else
            return usage(out);
    }
    if (folder.isEmpty() == !generate)
        return usage(out);

    QTemporaryDir scratch(QDir::tempPath() + "/tallyglass-bench-filter-XXXXXX");
    if (generate) {
        folder = scratch.filePath("month");
        const QString gen = QCoreApplication::applicationDirPath() + "/../tools/gen/tallyglass-gen";
        out << "generating 30 days, 1 GB into " << folder << " ...\n";
        out.flush();
        bench::timeCommand(bench::shellQuote(gen) + " --out " + bench::shellQuote(folder) +
                           " --days 30 --bytes 1G --seed 1");
    }
    folder = QDir(folder).absolutePath();
    const QStringList names = bench::eventLogFiles(folder);
    if (names.isEmpty()) {
        out << "no EventLog*.txt files in " << folder << "\n";
        return 1;
    }
    const double bytes = double(bench::totalBytes(folder, names));
    const QString fileArgs = bench::shellFileArguments(folder, names);

    LoadedEvents loaded;
    bench::loadFiles(folder, names, loaded);
    HeadlessView view;
    EventTable table(view);
    table.HandOver(loaded.LoadedLines);
    const int lines = table.EventLines.count();

    // The reference: grep reads the same files from the page cache.
    bench::timeCommand("cat" + fileArgs + " > /dev/null");
    QString grepOutput;
    const double grep = bestCommand("LC_ALL=C grep -F -i -c -- " + bench::shellQuote(include) +
                                        fileArgs + " | awk -F: '{ n += $NF } END { print n }'",
                                    &grepOutput);

    const QString firstDay = names.first().mid(8, 10);
    struct Case {
        QString name;
        FilterSettings settings;
    };
    std::vector<Case> cases(4);
    cases[0].name = "(a) as created";
    cases[1].name = "(b) " + firstDay + ", Login + Table";
    cases[1].settings.StoreSettings(firstDay + " 00:00:00", firstDay + " 23:59:59",
                                    checked({6, 12}), u"", u"");
    cases[2].name = "(c) include \"" + include + "\"";
    cases[2].settings.StoreSettings(cases[2].settings.StartTime, cases[2].settings.EndTime,
                                    checked({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), include,
                                    u"");
    cases[3].name = "(d) exclude heartbeat, deposit, rake";
    cases[3].settings.StoreSettings(cases[3].settings.StartTime, cases[3].settings.EndTime,
                                    checked({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), u"",
                                    u"heartbeat\r\ndeposit\r\nrake");

    out << "files             " << names.size() << ", " << bench::megabytes(bytes) << ", " << lines
        << " lines, " << std::thread::hardware_concurrency() << " cores\n";
    out << "grep -F -i -c     " << ms(grep) << " (reference), " << grepOutput << " lines hold \""
        << include << "\"\n\n";
    out << qSetFieldWidth(40) << Qt::left << "ApplyFilters" << qSetFieldWidth(0)
        << "time      rows kept          throughput      / grep (target 1.0x)  one thread\n";
    for (const Case& c : cases) {
        const double t = bestOf([&] { ApplyFilters(table, c.settings); });
        const int kept = table.rowCount();
        const double oneThread =
            bestOf([&] { filterLines(table.EventLines, c.settings, FilterPass{1}); });
        out << qSetFieldWidth(40) << Qt::left << c.name << qSetFieldWidth(8) << Qt::right << ms(t)
            << qSetFieldWidth(0) << "  " << qSetFieldWidth(9) << kept << qSetFieldWidth(0) << " ("
            << QString::number(100.0 * kept / lines, 'f', 2) << "%)  "
            << QString::number(bytes / t / 1e9, 'f', 2) << " GB/s  "
            << QString::number(lines / t / 1e6, 'f', 0) << " M lines/s  "
            << QString::number(t / grep, 'f', 2) << "x                " << ms(oneThread) << "\n";
    }

    // The export, beside cp of the same files to the same disk; each run
    // writes new files, as the first export of a name does. The export waits
    // for its bytes to reach the disk before it replaces the file, so cp
    // followed by a sync of the copies is timed too.
    const QString copies = scratch.filePath("copies");
    const QString exported = scratch.filePath("export.txt");
    double cp = 1e30, cpSync = 1e30, exportFiltered = 1e30, exportAll = 1e30;
    ApplyFilters(table, cases[2].settings);
    for (int i = 0; i < Runs; ++i) {
        QFile::remove(exported);
        exportFiltered = std::min(exportFiltered, bench::secondsOf([&] {
                                      exportEvents(table.EventLines, table.rows(), exported);
                                  }));
    }
    const double filteredBytes = double(QFileInfo(exported).size());
    table.ShowAllEvents();
    for (int i = 0; i < Runs; ++i) {
        bench::timeCommand("rm -rf " + bench::shellQuote(copies) + "; mkdir " +
                           bench::shellQuote(copies));
        const double copy =
            bench::timeCommand("cp" + fileArgs + " " + bench::shellQuote(copies) + "/");
        const double sync = bench::timeCommand("sync -d " + bench::shellQuote(copies) + "/*");
        cp = std::min(cp, copy);
        cpSync = std::min(cpSync, copy + sync);
        bench::timeCommand("rm -rf " + bench::shellQuote(copies));
        QFile::remove(exported);
        exportAll = std::min(exportAll, bench::secondsOf([&] {
                                 exportEvents(table.EventLines, table.rows(), exported);
                             }));
    }
    const double allBytes = double(QFileInfo(exported).size());
    QFile::remove(exported);

    out << "\ncp of the files   " << ms(cp) << " (reference); with sync -d of the copies "
        << ms(cpSync) << "\n";
    out << "export (c) rows   " << ms(exportFiltered) << ", " << bench::megabytes(filteredBytes)
        << "\n";
    out << "export all rows   " << ms(exportAll) << ", " << bench::megabytes(allBytes) << ", "
        << QString::number(allBytes / exportAll / 1e9, 'f', 2)
        << " GB/s = " << QString::number(exportAll / cp, 'f', 2) << "x cp (target 2x), "
        << QString::number(exportAll / cpSync, 'f', 2) << "x cp + sync\n";
    return 0;
}
