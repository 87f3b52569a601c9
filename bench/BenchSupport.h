#pragma once

#include "sources/LoadedEvents.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstddef>

namespace bench {

template <class F> double secondsOf(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Peak and current resident memory of this process.
qint64 peakRssBytes();
qint64 currentRssBytes();

// Best of a few runs: both sides of a comparison get the same chance to miss
// a cold moment.
constexpr int Runs = 3;

template <class F> double bestOf(F&& f) {
    double best = secondsOf(f);
    for (int i = 1; i < Runs; ++i)
        best = std::min(best, secondsOf(f));
    return best;
}

// Runs a shell command, returns its wall time; its standard output goes to
// *output when given.
double timeCommand(const QString& command, QString* output = nullptr);

// The best wall time of Runs runs of a shell command.
double bestCommand(const QString& command, QString* output = nullptr);

QString shellQuote(const QString& text);
// " 'folder/name1' 'folder/name2' ...", for a shell command line.
QString shellFileArguments(const QString& folder, const QStringList& names);

// The sorted names of the event log files of folder.
QStringList eventLogFiles(const QString& folder);
qint64 totalBytes(const QString& folder, const QStringList& names);

// Loads the named files of folder as the file selection dialog does.
void loadFiles(const QString& folder, const QStringList& names, LoadedEvents& loaded);

QString megabytes(double bytes);

} // namespace bench
