#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    initializeApplication();
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication console(argc, argv);
        commandLinePaths(); // answers and ends the program
    }
    QApplication application(argc, argv);
    const QStringList paths = commandLinePaths();
    Startup program;
    if (!paths.isEmpty())
        program.openPaths(paths);
    return program.run();
}
