// The program as started from a command line, with one difference: the
// main window is closed while the paths named are still loading, as a user
// closes it under the progress window; at once, or CLOSE_AFTER_MS into the
// load. It prints whether the load was under way when the window closed.
#include "app/Startup.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {

void closeWhileLoading() {
    QTimer::singleShot(qEnvironmentVariableIntValue("CLOSE_AFTER_MS"), qApp, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<TMainForm*>(window)) {
                std::printf(main->isWorking() ? "closing while loading\n" : "closing idle\n");
                std::fflush(stdout);
                main->close();
            }
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(closeWhileLoading)

int main(int argc, char** argv) {
    initializeApplication();
    endProgram(runViewer(argc, argv));
}
