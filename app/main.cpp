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
    // Open first, so a month of logs loads with the window answering.
    program.show();
    if (!paths.isEmpty())
        program.openPaths(paths);
    return QApplication::exec();
}
