#pragma once

#include <QStringList>
#include <QTextStream>
#include <functional>

namespace bench {

// Runs a bench of the windows, offscreen unless a platform is set: body gets
// the month folders of the command line, or the usage is printed and 2 is
// returned.
int runWindowBench(int argc, char** argv, const QString& program,
                   const std::function<int(QTextStream& out, const QStringList& folders)>& body);

} // namespace bench
