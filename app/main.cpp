/*
 * Names the application, answers help and version without a display, otherwise runs the viewer.
 */
#include "app/Startup.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    initializeApplication();
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication console(argc, argv);
        commandLinePaths(); // answers and ends the program
    }
    endProgram(runViewer(argc, argv));
}
