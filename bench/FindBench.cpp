// Times the find in the list on a month of daily event logs: a find that
// meets no row, beside `grep -F -i -c` of the same text over the same files,
// and the count of the rows that hold a common text. Then the strip of
// events over time: its counts alone, also with the rows of the first two
// default highlight rules marked, and in the window offscreen, from the rows
// of a rebuild on screen to the strip on screen (target 100 ms). Given a
// second month, the two take turns in every run and each figure of the
// second is printed beside the first's.
#include "bench/BenchSupport.h"
#include "bench/WindowBench.h"
#include "events/EventFilter.h"
#include "events/RowFind.h"
#include "events/TimeBuckets.h"
#include "platform/WorkPool.h"
#include "ui/Main.h"
#include "ui/TimeStrip.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <memory>
#include <numeric>

namespace {

using bench::Runs;

const WorkProgress& Running = WorkProgress::none();

QString ms(double seconds) {
    return QString::number(seconds * 1000, 'f', 1) + " ms";
}

// The grep of text over the files, its count summed.
double grepCount(const QString& text, const QString& fileArgs, QString* count) {
    return bench::timeCommand("LC_ALL=C grep -F -i -c -- " + bench::shellQuote(text) + fileArgs +
                                  " | awk -F: '{ n += $NF } END { print n }'",
                              count);
}

// From a rebuild's rows on screen to the strip on screen.
struct StripTimes {
    double rows = 1e30;
    double strip = 1e30;
    void keepBest(const StripTimes& run) {
        rows = std::min(rows, run.rows);
        strip = std::min(strip, run.strip);
    }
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

struct Case {
    QString name;
    QString text;
};
const Case Cases[] = {{"no row holds it", "no such event"},
                      {"no row holds it, many near misses", "logged in twice"},
                      {"a common text", "reconnected"}};

// A month loaded into a window of its own.
struct Month : bench::MonthFiles {
    LoadedEvents loaded;
    std::unique_ptr<TMainForm> form;
    int lines = 0;
    QString secondDay;
    FilterSettings oneDay;
};

struct CaseFigures {
    double grep = 1e30;
    QString grepCount;
    double next = 1e30;
    bool found = false;
    double counting = 1e30;
    int count = 0;
};

// Each time is the best of the month's runs, but for the load's rebuild.
struct FindFigures {
    StripTimes afterLoad;
    CaseFigures cases[std::size(Cases)];
    double allRows = 1e30;
    // With the rows of the first default rules counted too.
    double markedType = 1e30;
    double markedLine = 1e30;
    int markedTypeRows = 0;
    int markedLineRows = 0;
    double filteredRows = 1e30;
    int dayRows = 0;
    StripTimes all;
    StripTimes day;
};

std::unique_ptr<Month> loadMonth(const QString& folder, FindFigures& figures) {
    auto month = std::make_unique<Month>();
    static_cast<bench::MonthFiles&>(*month) = bench::monthFiles(folder);
    bench::loadFiles(folder, month->names, month->loaded);
    month->form = std::make_unique<TMainForm>(month->loaded);
    TMainForm& form = *month->form;
    form.show();
    QCoreApplication::processEvents();
    // The first rebuild, the load's own: one run, the first pass over the
    // loaded text. It also leaves nothing else at work while the find is timed.
    figures.afterLoad = timeStrip(
        form, [&] { form.showLoadedEvents(month->loaded); }, 1);
    month->lines = form.table().EventLines.count();
    month->secondDay = month->names.value(1, month->names.first()).mid(8, 10);
    month->oneDay.StartTime = month->secondDay + " 00:00:00";
    month->oneDay.EndTime = month->secondDay + " 23:59:59";
    return month;
}

// One run of every figure of the month, each kept where it beats the runs
// before. It starts and ends with all rows shown and the strip drawn.
void measureOnce(Month& month, FindFigures& best) {
    TMainForm& form = *month.form;
    EventTable& table = form.table();
    for (std::size_t i = 0; i < std::size(Cases); ++i) {
        CaseFigures& c = best.cases[i];
        c.grep = std::min(c.grep, grepCount(Cases[i].text, month.fileArgs, &c.grepCount));
        const RowFind find(table.EventLines, table.rows(), {Cases[i].text, false});
        // Twice: while grep ran, the work's threads slept, and the first
        // pass after that pays for waking them.
        for (int pass = 0; pass < 2; ++pass) {
            std::optional<FindHit> hit;
            // From the last row: the find passes every row before it answers.
            c.next = std::min(c.next, bench::secondsOf([&] {
                                  hit = find.next(month.lines - 1, false, Running);
                              }));
            c.found = hit && hit->row >= 0;
            std::optional<int> count;
            c.counting =
                std::min(c.counting, bench::secondsOf([&] { count = find.count(Running); }));
            c.count = count.value_or(-1);
        }
    }

    best.allRows =
        std::min(best.allRows,
                 bench::secondsOf([&] { countByTime(table.EventLines, table.rows(), Running); }));
    const auto marked = [&](const HighlightRule& rule, double& seconds, int& rows) {
        std::optional<TimeBuckets> buckets;
        seconds = std::min(seconds, bench::secondsOf([&] {
                               buckets =
                                   countByTime(table.EventLines, table.rows(), Running, {}, rule);
                           }));
        rows = std::accumulate(buckets->marked.begin(), buckets->marked.end(), 0);
    };
    const HighlightRules rules = HighlightRules::defaults();
    marked(rules.rules()[0], best.markedType, best.markedTypeRows);
    marked(rules.rules()[1], best.markedLine, best.markedLineRows);
    ApplyFilters(table, month.oneDay);
    best.dayRows = table.rowCount();
    best.filteredRows =
        std::min(best.filteredRows,
                 bench::secondsOf([&] { countByTime(table.EventLines, table.rows(), Running); }));

    best.day.keepBest(timeStrip(
        form, [&] { ApplyFilters(table, month.oneDay); }, 1));
    best.all.keepBest(timeStrip(
        form, [&] { table.ShowAllEvents(); }, 1));
}

void printMonth(QTextStream& out, const Month& m, const FindFigures& f) {
    out << "files             " << m.names.size() << ", " << bench::megabytes(m.bytes) << ", "
        << m.lines << " lines, " << WorkPool::coreCount() << " cores\n\n";
    out << "RowFind, all rows   find next, all passed   count         grep -F -i -c (reference)"
           "   next / grep (target 1.0x)\n";
    for (std::size_t i = 0; i < std::size(Cases); ++i) {
        const CaseFigures& c = f.cases[i];
        out << "\"" << Cases[i].text << "\" (" << Cases[i].name << ")\n"
            << "                    " << qSetFieldWidth(10) << Qt::left << ms(c.next)
            << qSetFieldWidth(0) << (c.found ? " found  " : " none   ") << "      "
            << qSetFieldWidth(8) << ms(c.counting) << qSetFieldWidth(0) << " " << c.count
            << " rows   " << qSetFieldWidth(10) << ms(c.grep) << qSetFieldWidth(0) << " "
            << c.grepCount << " lines     " << QString::number(c.next / c.grep, 'f', 2) << "x\n";
    }
    out << "\ncountByTime       " << ms(f.allRows) << " over " << m.lines << " rows, "
        << ms(f.filteredRows) << " over the " << f.dayRows << " rows of " << m.secondDay << "\n"
        << "  and marking       " << ms(f.markedType) << " with \"Error\" in the Type ("
        << f.markedTypeRows << " rows), " << ms(f.markedLine) << " with \"failed\" in the line ("
        << f.markedLineRows << " rows); count of \"reconnected\" "
        << ms(f.cases[std::size(Cases) - 1].counting) << " (reference)\n";
    out << "strip in the window, after the rows are on screen (target 100 ms):\n"
        << "  the load's rebuild  " << ms(f.afterLoad.strip)
        << " (one run; rebuild and paint of the rows " << ms(f.afterLoad.rows) << ")\n"
        << "  all " << m.lines << " rows       " << ms(f.all.strip)
        << " (rebuild and paint of the rows " << ms(f.all.rows) << ")\n"
        << "  " << m.secondDay << ", " << f.dayRows << " rows  " << ms(f.day.strip)
        << " (rebuild and paint of the rows " << ms(f.day.rows) << ")\n";
}

void printMonths(QTextStream& out, const Month& a, const Month& b, const FindFigures& fa,
                 const FindFigures& fb) {
    bench::SideBySide side(out, {a.folder, b.folder});
    side.figure("files", a.names.size(), b.names.size(), 0, {});
    side.figure("MB", a.bytes / 1e6, b.bytes / 1e6, 1, {});
    side.figure("lines", a.lines, b.lines, 0, {},
                QString::number(WorkPool::coreCount()) + " cores");
    for (std::size_t i = 0; i < std::size(Cases); ++i) {
        const CaseFigures& ca = fa.cases[i];
        const CaseFigures& cb = fb.cases[i];
        side.heading("RowFind, all rows: \"" + Cases[i].text + "\" (" + Cases[i].name + ")");
        side.milliseconds("  find next, all passed", ca.next, cb.next, 1,
                          bench::both(ca.next / ca.grep, cb.next / cb.grep, 2) +
                              "x grep (target 1.0x)");
        side.text("  found", ca.found ? "found" : "none", cb.found ? "found" : "none");
        side.milliseconds("  count", ca.counting, cb.counting, 1);
        side.figure("  rows counted", ca.count, cb.count, 0, {},
                    "grep: " + ca.grepCount + " / " + cb.grepCount + " lines");
        side.milliseconds("  grep -F -i -c", ca.grep, cb.grep, 1, "(reference)");
    }
    side.heading("countByTime");
    side.milliseconds("  all rows", fa.allRows, fb.allRows, 1);
    side.milliseconds("  and marking \"Error\" in the Type", fa.markedType, fb.markedType, 1);
    side.figure("    rows marked", fa.markedTypeRows, fb.markedTypeRows, 0, {});
    side.milliseconds("  and marking \"failed\" in the line", fa.markedLine, fb.markedLine, 1);
    side.figure("    rows marked", fa.markedLineRows, fb.markedLineRows, 0, {});
    side.milliseconds("  the rows of the second day", fa.filteredRows, fb.filteredRows, 1,
                      a.secondDay + " / " + b.secondDay);
    side.figure("  rows of the second day", fa.dayRows, fb.dayRows, 0, {});
    side.heading("strip in the window, after the rows are on screen (target 100 ms)");
    side.milliseconds("  the load's rebuild (one run)", fa.afterLoad.strip, fb.afterLoad.strip, 1);
    side.milliseconds("    rebuild and paint of the rows", fa.afterLoad.rows, fb.afterLoad.rows, 1);
    side.milliseconds("  all rows", fa.all.strip, fb.all.strip, 1);
    side.milliseconds("    rebuild and paint of the rows", fa.all.rows, fb.all.rows, 1);
    side.milliseconds("  the second day", fa.day.strip, fb.day.strip, 1);
    side.milliseconds("    rebuild and paint of the rows", fa.day.rows, fb.day.rows, 1);
}

int measureMonths(QTextStream& out, const QStringList& folders) {
    std::vector<std::unique_ptr<Month>> months;
    std::vector<FindFigures> figures(folders.size());
    for (qsizetype m = 0; m < folders.size(); ++m)
        months.push_back(loadMonth(folders.at(m), figures[std::size_t(m)]));

    // The reference reads the same files from the page cache.
    for (const auto& month : months)
        bench::timeCommand("cat" + month->fileArgs + " > /dev/null");
    for (int run = 0; run < Runs; ++run)
        for (std::size_t m = 0; m < months.size(); ++m)
            measureOnce(*months[m], figures[m]);

    if (months.size() == 1)
        printMonth(out, *months[0], figures[0]);
    else
        printMonths(out, *months[0], *months[1], figures[0], figures[1]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBench(argc, argv, "tallyglass-bench-find", measureMonths);
}
