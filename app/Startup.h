#pragma once

#include "sources/LoadedEvents.h"
#include "ui/FileSelect.h"
#include "ui/Filters.h"
#include "ui/Main.h"

#include <QStringList>
#include <memory>

// The program's windows, created in start-up order, and what they share.
// They live until the program ends.
class Startup {
public:
    Startup();

    // Loads the event log files that paths stand for (files, or folders of
    // them) as the local page of the file selection would, and shows them;
    // a failure is shown in the error box and leaves the window empty. The
    // load runs off the UI thread with the window open.
    void openPaths(const QStringList& paths);

    void show();

    TMainForm& mainForm() { return *MainForm; }

private:
    LoadedEvents loaded_;
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TFileSelectForm> FileSelectForm;
    // The filter dialog comes third, after the file selection dialog.
    std::unique_ptr<TFilterForm> FilterForm;
};

// Opens the main window, then the paths named on the command line, and runs
// until the last window closes; gives the exit code.
int runViewer(int argc, char** argv);

// Ends the program with code. Work abandoned when the window closed (a load
// stuck on a dead share) ends with the process instead of holding it.
[[noreturn]] void endProgram(int code);

// The application's name, which titles its error boxes, and version.
void initializeApplication();

// The paths named on the command line; --help and --version answer and end
// the program.
QStringList commandLinePaths();

// Whether the command line asks only for --help or --version, which need no
// display.
bool asksForTextOnly(int argc, char** argv);
