// How long the program takes to end when its window is closed during a
// month's load from the command line: from the close to the process's end.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: tallyglass-bench-exit MONTH_FOLDER\n";
        return 2;
    }
    QTextStream out(stdout);
    // After the progress window has shown, and at once.
    for (const int closeAfterMs : {600, 0}) {
        for (int run = 0; run < 3; ++run) {
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            environment.insert("CLOSE_AFTER_MS", QString::number(closeAfterMs));
            program.setProcessEnvironment(environment);
            program.start(CLOSE_DURING_LOAD, {args[1]});
            while (program.state() != QProcess::NotRunning && !program.canReadLine())
                program.waitForReadyRead(-1);
            QElapsedTimer clock;
            clock.start();
            const QByteArray said = program.readLine().trimmed();
            program.waitForFinished(-1);
            out << "close " << closeAfterMs << " ms into the load (" << said << "): ended "
                << clock.elapsed() << " ms after the close, exit code " << program.exitCode()
                << " (goal: under 1000 ms)\n";
            out.flush();
        }
    }
    return 0;
}
