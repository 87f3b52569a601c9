// Loads a month of logs through the file selection dialog, offscreen, and
// measures how long the UI thread went without answering while the files
// were read, and the whole load beside the core's own load of the same files.
// The main window's rebuild afterwards is timed apart. Given a second month,
// each has a window and dialog of its own, the two take turns in every run, and
// each figure of the second is printed beside the first's.
#include "bench/BenchSupport.h"
#include "bench/WindowBench.h"
#include "events/EventExport.h"
#include "ui/FileSelect.h"
#include "ui/Main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace {

// The longest stretch between two turns of the UI thread's event loop.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        // Each timeout restarts the clock and keeps the longest gap: timeouts at 1, 2 and 40 ms
        // after the start leave gaps of 1, 1 and 38, so longest_ is 38.
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        timer_.start(1);
    }
    qint64 stopMs() {
        timer_.stop();
        // The stretch since the last timeout counts too, or a block lasting right up to the stop
        // would be missed.
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Turns the event loop until the work of the window has ended; the stall
// meter's timer wakes it every millisecond.
template <class Window> void waitFor(const Window& window) {
    while (window.isWorking())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QString ms(double seconds) {
    return QString::number(seconds * 1000, 'f', 0) + " ms";
}

constexpr int LoadRuns = 3;

// A month and the windows it is loaded through.
struct Month : bench::MonthFiles {
    LoadedEvents loaded;
    std::unique_ptr<TMainForm> main;
    // After main: the dialog, a child of main, must go first.
    std::unique_ptr<TFileSelectForm> dialog;
};

// The load is in seconds, as secondsOf gives it, and the stall in milliseconds, as stopMs gives
// it.
struct DialogRun {
    double load = 0;
    qint64 stall = 0;
};

// The figures of one month, gathered over the runs. The double fields are seconds and the qint64
// ones milliseconds, so only the former are multiplied by 1000 when printed.
struct DialogFigures {
    double core = 0;
    QList<DialogRun> runs;
    qint64 longest = 0;
    double rebuild = 0;
    // Far above any real time, so that std::min takes the first run's.
    double coreExport = 1e30, windowExport = 1e30;
    qint64 exportStall = 0;
    qint64 cancelMs = 0;
};

std::unique_ptr<Month> openMonth(const QString& folder) {
    auto month = std::make_unique<Month>();
    // Assigns only the base part; the windows are made later, by showDialog.
    static_cast<bench::MonthFiles&>(*month) = bench::monthFiles(folder);
    // Reads every file once, so that the timed loads find them in the page cache rather than on
    // the disk.
    bench::timeCommand("cat" + month->fileArgs + " > /dev/null");
    return month;
}

// The core's own load, once, into loaded emptied first.
double coreLoadOnce(const Month& month, LoadedEvents& loaded) {
    // Cleared before the clock starts, so that dropping the previous run's lines isn't timed.
    loaded.LoadedLines.clear();
    return bench::secondsOf([&] { bench::loadFiles(month.folder, month.names, loaded); });
}

void showDialog(Month& month) {
    month.main = std::make_unique<TMainForm>(month.loaded);
    // The dialog takes the main window as its parent, so that window is made first; the pointer
    // set next is the same link that Startup makes.
    month.dialog = std::make_unique<TFileSelectForm>(month.loaded, month.main.get());
    month.main->FileSelectForm = month.dialog.get();
    month.main->show();
    month.dialog->show();
    month.dialog->showFolder(month.folder);
    // The folder is listed while the event loop turns, and selectAll picks only the rows already
    // there, so the listing has to end first.
    waitFor(*month.dialog);
    month.dialog->LocalFileList->selectAll();
    // Handles what showing and selecting have queued, so that it doesn't fall into the first timed
    // load.
    QCoreApplication::processEvents();
}

DialogRun dialogLoadOnce(Month& month, StallMeter& stalls) {
    DialogRun run;
    // The meter starts before the load's clock and stops after it, so it covers the whole load.
    stalls.start();
    run.load = bench::secondsOf([&] {
        // The click sets the load going, and the wait keeps the event loop turning until the
        // dialog is done; both are in the time.
        month.dialog->OKBtn->click();
        waitFor(*month.dialog);
    });
    run.stall = stalls.stopMs();
    // Shown again outside the timing, ready for the next run's click.
    month.dialog->show();
    return run;
}

double rebuildOnce(Month& month) {
    return bench::secondsOf([&] {
        month.main->showLoadedEvents(month.loaded);
        // repaint paints at once, where update would only queue the painting and leave it out of
        // the time.
        month.main->QWidget::repaint();
    });
}

// The export of every row: the core's own, then through the window.
void exportOnce(Month& month, const QString& exported, StallMeter& stalls, DialogFigures& best) {
    TMainForm& main = *month.main;
    // Removed before each of the two exports, so that both write a new file.
    QFile::remove(exported);
    best.coreExport =
        std::min(best.coreExport, bench::secondsOf([&] {
                     exportEvents(main.table().EventLines, main.table().rows(), exported);
                 }));
    QFile::remove(exported);
    // Started only after the core's export, which runs on this thread without turning the event
    // loop and would count as one long stall.
    stalls.start();
    best.windowExport = std::min(best.windowExport, bench::secondsOf([&] {
                                     main.exportTo(exported);
                                     waitFor(main);
                                 }));
    // The times keep the best run, but the stall keeps the worst.
    best.exportStall = std::max(best.exportStall, stalls.stopMs());
}

// Cancel half way: how long until the window is free again.
qint64 cancelExport(Month& month, const QString& exported, double exportSeconds) {
    TMainForm& main = *month.main;
    QElapsedTimer cancelClock;
    main.exportTo(exported);
    // Half the export's time in milliseconds: 2 seconds give 1000. The timer fires inside waitFor
    // below, and the clock starts only then, so the result counts from the cancel and not from the
    // export's start.
    QTimer::singleShot(int(exportSeconds * 500), [&] {
        cancelClock.start();
        main.cancelWork();
    });
    waitFor(main);
    return cancelClock.elapsed();
}

void printMonth(QTextStream& out, const Month& m, const DialogFigures& f) {
    for (int run = 0; run < f.runs.size(); ++run)
        out << "run " << run + 1 << "                 " << ms(f.runs[run].load)
            << ", longest UI stall " << f.runs[run].stall << " ms\n";
    // The last run, to match the core's figure, which is also that of its last run.
    const double load = f.runs.last().load;
    out << "files                 " << m.names.size() << ", " << bench::megabytes(m.bytes) << ", "
        << m.loaded.LoadedLines.count() << " lines\n";
    out << "core load             " << ms(f.core) << " (reference, third run)\n";
    out << "load through dialog   " << ms(load) << " = " << QString::number(load / f.core, 'f', 2)
        << "x the core's (limit 1.2x), third run\n";
    out << "longest UI stall      " << f.longest
        << " ms while reading, of all runs (limit 100 ms)\n";
    out << "core export           " << ms(f.coreExport) << " (reference, best of 3)\n";
    out << "export through window " << ms(f.windowExport) << " = "
        << QString::number(f.windowExport / f.coreExport, 'f', 2)
        << "x the core's (limit 1.1x), longest UI stall " << f.exportStall
        << " ms (limit 100 ms)\n";
    out << "cancel of the export  " << f.cancelMs
        << " ms until the window is free (limit 500 ms)\n";
    out << "rebuild + first paint " << QString::number(f.rebuild * 1000, 'f', 1)
        << " ms (counted apart)\n";
}

void printMonths(QTextStream& out, const Month& a, const Month& b, const DialogFigures& fa,
                 const DialogFigures& fb) {
    // The folders go in the order of the figures: a is the first column and the base of each
    // ratio.
    bench::SideBySide side(out, {a.folder, b.folder});
    // measureMonths gives both months the same number of runs, so one index serves both.
    for (int run = 0; run < fa.runs.size(); ++run) {
        side.milliseconds(QStringLiteral("run %1").arg(run + 1), fa.runs[run].load,
                          fb.runs[run].load, 0);
        side.figure("  longest UI stall", double(fa.runs[run].stall), double(fb.runs[run].stall), 0,
                    "ms");
    }
    side.heading({});
    side.figure("files", a.names.size(), b.names.size(), 0, {});
    side.figure("MB", a.bytes / 1e6, b.bytes / 1e6, 1, {});
    side.figure("lines", a.loaded.LoadedLines.count(), b.loaded.LoadedLines.count(), 0, {});
    side.heading("load");
    const double loadA = fa.runs.last().load;
    const double loadB = fb.runs.last().load;
    side.milliseconds("core load", fa.core, fb.core, 0, "(reference, third run)");
    // The note sets each month against its own core load: loads of 1.1 and 2.4 s over cores of 1.0
    // and 2.0 s give "1.10 / 1.20".
    side.milliseconds("load through dialog", loadA, loadB, 0,
                      bench::both(loadA / fa.core, loadB / fb.core, 2) +
                          "x the core's (limit 1.2x), third run");
    side.figure("longest UI stall", double(fa.longest), double(fb.longest), 0, "ms",
                "while reading, of all runs (limit 100 ms)");
    side.heading("export");
    side.milliseconds("core export", fa.coreExport, fb.coreExport, 0, "(reference, best of 3)");
    side.milliseconds(
        "export through window", fa.windowExport, fb.windowExport, 0,
        bench::both(fa.windowExport / fa.coreExport, fb.windowExport / fb.coreExport, 2) +
            "x the core's (limit 1.1x)");
    side.figure("  longest UI stall", double(fa.exportStall), double(fb.exportStall), 0, "ms",
                "limit 100 ms");
    side.figure("cancel of the export", double(fa.cancelMs), double(fb.cancelMs), 0, "ms",
                "until the window is free (limit 500 ms)");
    side.heading("counted apart");
    side.milliseconds("rebuild + first paint", fa.rebuild, fb.rebuild, 1);
}

// Takes one or two folders, since anything but one month is printed as a pair. The order of the
// steps matters: the core loads come before any window exists, and the cancel comes last because
// it needs an export time.
int measureMonths(QTextStream& out, const QStringList& folders) {
    std::vector<std::unique_ptr<Month>> months;
    for (const QString& folder : folders)
        months.push_back(openMonth(folder));
    // figures[m] belongs to months[m] in all the loops below.
    std::vector<DialogFigures> figures(months.size());

    // The core's own load, third run, as its benchmark takes it.
    {
        // Kept in a scope of its own, so that these lines are gone before the windows load theirs.
        LoadedEvents loaded;
        for (int run = 0; run < LoadRuns; ++run)
            for (std::size_t m = 0; m < months.size(); ++m)
                figures[m].core = coreLoadOnce(*months[m], loaded);
    }

    for (const auto& month : months)
        showDialog(*month);
    StallMeter stalls;
    // The runs are the outer loop, so two months alternate and a slow spell of the machine is less
    // likely to hit just one of them.
    for (int run = 0; run < LoadRuns; ++run)
        for (std::size_t m = 0; m < months.size(); ++m) {
            const DialogRun dialogRun = dialogLoadOnce(*months[m], stalls);
            figures[m].runs << dialogRun;
            figures[m].longest = std::max(figures[m].longest, dialogRun.stall);
        }
    for (std::size_t m = 0; m < months.size(); ++m)
        figures[m].rebuild = rebuildOnce(*months[m]);

    QTemporaryDir scratch;
    const QString exported = scratch.filePath("export.txt");
    for (int run = 0; run < LoadRuns; ++run)
        for (std::size_t m = 0; m < months.size(); ++m)
            exportOnce(*months[m], exported, stalls, figures[m]);
    // Uses the best windowExport of the runs above to place the cancel half way.
    for (std::size_t m = 0; m < months.size(); ++m)
        figures[m].cancelMs = cancelExport(*months[m], exported, figures[m].windowExport);

    if (months.size() == 1)
        printMonth(out, *months[0], figures[0]);
    else
        printMonths(out, *months[0], *months[1], figures[0], figures[1]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBench(argc, argv, "tallyglass-bench-dialog", measureMonths);
}
