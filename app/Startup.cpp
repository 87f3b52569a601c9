#include "app/Startup.h"

#include <QApplication>
#include <QCommandLineParser>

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
