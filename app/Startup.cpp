#include "app/Startup.h"

#include "platform/WorkPool.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

void initializeApplication() {
    QApplication::setApplicationName(QStringLiteral("tallyglass"));
    QApplication::setApplicationVersion(QStringLiteral(TALLYGLASS_VERSION));
}

QStringList commandLinePaths() {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Viewer for the daily event logs of the Orvane server."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("An event log file, or a folder of them, to open."),
                                 QStringLiteral("[PATH...]"));
    parser.process(*QCoreApplication::instance());
    return parser.positionalArguments();
}

bool asksForTextOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
            arg == "--version")
            return true;
    }
    return false;
}

Startup::Startup()
    : MainForm(std::make_unique<TMainForm>(loaded_))
    , FileSelectForm(std::make_unique<TFileSelectForm>(loaded_, MainForm.get()))
    // The filter dialog comes third, after the file selection dialog.
    , FilterForm(std::make_unique<TFilterForm>(MainForm.get())) {
    MainForm->FileSelectForm = FileSelectForm.get();
    MainForm->FilterForm = FilterForm.get();
}

void Startup::openPaths(const QStringList& paths) {
    MainForm->openPaths(paths);
}

void Startup::show() {
    MainForm->show();
}

int runViewer(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList paths = commandLinePaths();
    Startup program;
    // Open first, so a month of logs loads with the window answering.
    program.show();
    if (!paths.isEmpty())
        program.openPaths(paths);
    return QApplication::exec();
}

void endProgram(int code) {
    // The windows are gone and the settings written; what still runs is
    // abandoned work, which must not meet the program's statics as they go.
    if (WorkPool::busy()) {
        std::fflush(nullptr);
        // Not quick_exit, which MinGW's C library lacks; nothing registers
        // for it anyway.
        std::_Exit(code);
    }
    std::exit(code);
}
