#include "bench/WindowBench.h"

#include "bench/BenchSupport.h"

#include <QApplication>

namespace bench {

int runWindowBench(int argc, char** argv, const QString& program,
                   const std::function<int(QTextStream& out, const QStringList& folders)>& body) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const std::optional<QStringList> folders = foldersOrUsage(app.arguments(), out, program);
    return folders ? body(out, *folders) : 2;
}

} // namespace bench
