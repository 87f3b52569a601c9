#include "bench/WindowBench.h"

#include "bench/BenchSupport.h"

#include <QApplication>
#include <QTemporaryDir>

namespace bench {

int runWindowBench(int argc, char** argv, const QString& program,
                   const std::function<int(QTextStream& out, const QStringList& folders)>& body) {
    // The windows keep their settings in a folder of the bench's own: the
    // user's neither shape the figures nor get the bench's.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const std::optional<QStringList> folders = foldersOrUsage(app.arguments(), out, program);
    return folders ? body(out, *folders) : 2;
}

} // namespace bench
