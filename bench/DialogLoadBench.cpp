// Loads a month of logs through the file selection dialog, offscreen, and
// measures how long the UI thread went without answering while the files
// were read, and the whole load beside the core's own load of the same files.
// The main window's rebuild afterwards is timed apart.
#include "bench/BenchSupport.h"
#include "ui/FileSelect.h"
#include "ui/Main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

namespace {

// The longest stretch between two turns of the UI thread's event loop.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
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
    dialog.LocalFileList->selectAll();
    QCoreApplication::processEvents();

    StallMeter stalls;
    double load = 0;
    qint64 longest = 0;
    for (int run = 0; run < 3; ++run) {
        stalls.start();
        load = bench::secondsOf([&] { dialog.OKBtn->click(); });
        const qint64 stall = stalls.stopMs();
        longest = std::max(longest, stall);
        out << "run " << run + 1 << "                 " << ms(load) << ", longest UI stall "
            << stall << " ms\n";
        dialog.show();
    }
    const double rebuild = bench::secondsOf([&] {
        main.showLoadedEvents();
        main.QWidget::repaint();
    });

    out << "files                 " << names.size() << ", " << bench::megabytes(bytes) << ", "
        << loaded.LoadedLines.count() << " lines\n";
    out << "core load             " << ms(core) << " (reference, third run)\n";
    out << "load through dialog   " << ms(load) << " = " << QString::number(load / core, 'f', 2)
        << "x the core's (limit 1.2x), third run\n";
    out << "longest UI stall      " << longest << " ms while reading, of all runs (limit 100 ms)\n";
    out << "rebuild + first paint " << QString::number(rebuild * 1000, 'f', 1)
        << " ms (counted apart)\n";
    return 0;
}
