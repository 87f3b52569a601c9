/*
 * Merges change notices from the file system and a repeating poll into lookDue signals. Both end
 * in requestLook, which arms the single-shot gap_ timer; its timeout restarts sinceLook_ and
 * emits, so the next wait is measured from the latest look.
 */
#include "ui/FollowWatch.h"

#include <QFileInfo>
#include <algorithm>

FollowWatch::FollowWatch(QObject* parent)
    : QObject(parent) {
    gap_.setSingleShot(true);
    connect(&gap_, &QTimer::timeout, this, [this] {
        sinceLook_.start();
        emit lookDue();
    });
    connect(&poll_, &QTimer::timeout, this, &FollowWatch::requestLook);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FollowWatch::requestLook);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FollowWatch::requestLook);
}

void FollowWatch::watchFiles(const QStringList& paths) {
    QStringList wanted;
    for (const QString& path : paths)
        wanted << path << QFileInfo(path).absolutePath();
    wanted.removeDuplicates();
    const QStringList watched = watcher_.files() + watcher_.directories();
    wanted.removeIf([&](const QString& path) { return watched.contains(path); });
    // A file that is missing now is found by the poll.
    wanted.removeIf([](const QString& path) { return !QFileInfo::exists(path); });
    if (!wanted.isEmpty())
        watcher_.addPaths(wanted);
    // Starting a running timer begins its interval anew, so frequent calls would keep putting the
    // poll off.
    if (!poll_.isActive() || poll_.interval() != LocalPollMs)
        poll_.start(LocalPollMs);
}

void FollowWatch::pollEvery(int intervalMs) {
    // This also drops a look still waiting in gap_, along with the watched paths.
    stop();
    poll_.start(intervalMs);
}

void FollowWatch::stop() {
    poll_.stop();
    gap_.stop();
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
}

void FollowWatch::requestLook() {
    if (gap_.isActive())
        return;
    // Before the first look the clock is invalid and counts as a full gap, so the wait is 0. At
    // 150 ms after a look it is 400 - 150 = 250 ms; at 900 ms the negative result is raised to 0.
    const qint64 since = sinceLook_.isValid() ? sinceLook_.elapsed() : LookGapMs;
    gap_.start(int(std::max<qint64>(0, LookGapMs - since)));
}
