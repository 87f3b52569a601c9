// Loads a month of logs through the file selection dialog, offscreen, and
// measures how long the UI thread went without answering while the files
// were read, and the whole load beside the core's own load of the same files.
// The main window's rebuild afterwards is timed apart.
#include "bench/BenchSupport.h"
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

namespace {

// The longest stretch between two turns of the UI thread's event loop.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 2) {
        out << "usage: tallyglass-bench-dialog FOLDER\n"
               "  FOLDER holds EventLog*.txt files, e.g. from\n"
               "  tallyglass-gen --out FOLDER --days 30 --bytes 1G\n";
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QStringList names = bench::eventLogFiles(folder);
    const double bytes = double(bench::totalBytes(folder, names));
    bench::timeCommand("cat" + bench::shellFileArguments(folder, names) + " > /dev/null");

    // The core's own load, third run, as its benchmark takes it.
    double core = 0;
    {
        LoadedEvents loaded;
        for (int run = 0; run < 3; ++run) {
            loaded.LoadedLines.clear();
            core = bench::secondsOf([&] { bench::loadFiles(folder, names, loaded); });
        }
    }

    LoadedEvents loaded;
    TMainForm main(loaded);
    TFileSelectForm dialog(loaded, &main);
    main.FileSelectForm = &dialog;
    main.show();
    dialog.show();
    dialog.showFolder(folder);
    waitFor(dialog);
    dialog.LocalFileList->selectAll();
    QCoreApplication::processEvents();

    StallMeter stalls;
    double load = 0;
    qint64 longest = 0;
    for (int run = 0; run < 3; ++run) {
        stalls.start();
        load = bench::secondsOf([&] {
            dialog.OKBtn->click();
            waitFor(dialog);
        });
        const qint64 stall = stalls.stopMs();
        longest = std::max(longest, stall);
        out << "run " << run + 1 << "                 " << ms(load) << ", longest UI stall "
            << stall << " ms\n";
        dialog.show();
    }
    const double rebuild = bench::secondsOf([&] {
        main.showLoadedEvents(loaded);
        main.QWidget::repaint();
    });

    // The export of every row: the core's own, then through the window.
    QTemporaryDir scratch;
    const QString exported = scratch.filePath("export.txt");
    double coreExport = 1e30, windowExport = 1e30;
    qint64 exportStall = 0;
    for (int run = 0; run < 3; ++run) {
        QFile::remove(exported);
        coreExport =
            std::min(coreExport, bench::secondsOf([&] {
                         exportEvents(main.table().EventLines, main.table().rows(), exported);
                     }));
        QFile::remove(exported);
        stalls.start();
        windowExport = std::min(windowExport, bench::secondsOf([&] {
                                    main.exportTo(exported);
                                    waitFor(main);
                                }));
        exportStall = std::max(exportStall, stalls.stopMs());
    }
    // Cancel half way: how long until the window is free again.
    QElapsedTimer cancelClock;
    main.exportTo(exported);
    QTimer::singleShot(int(windowExport * 500), [&] {
        cancelClock.start();
        main.cancelWork();
    });
    waitFor(main);
    const qint64 cancelMs = cancelClock.elapsed();

    out << "files                 " << names.size() << ", " << bench::megabytes(bytes) << ", "
        << loaded.LoadedLines.count() << " lines\n";
    out << "core load             " << ms(core) << " (reference, third run)\n";
    out << "load through dialog   " << ms(load) << " = " << QString::number(load / core, 'f', 2)
        << "x the core's (limit 1.2x), third run\n";
    out << "longest UI stall      " << longest << " ms while reading, of all runs (limit 100 ms)\n";
    out << "core export           " << ms(coreExport) << " (reference, best of 3)\n";
    out << "export through window " << ms(windowExport) << " = "
        << QString::number(windowExport / coreExport, 'f', 2)
        << "x the core's (limit 1.1x), longest UI stall " << exportStall << " ms (limit 100 ms)\n";
    out << "cancel of the export  " << cancelMs << " ms until the window is free (limit 500 ms)\n";
    out << "rebuild + first paint " << QString::number(rebuild * 1000, 'f', 1)
        << " ms (counted apart)\n";
    return 0;
}
