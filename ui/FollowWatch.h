#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Says when followed logs are worth a look: local files when the system
// tells they changed and every second besides (network folders tell
// nothing), a server's day at its interval. Looks come at least a gap apart,
// so a busy writer costs one look per gap, not one per write.
class FollowWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int LocalPollMs = 1000;
    static constexpr int LookGapMs = 400;

    explicit FollowWatch(QObject* parent = nullptr);

    // Watches the files and their folders (where a new day's file appears);
    // files already watched stay, so calling it again after a rotation only
    // watches the new file under the old name.
    void watchFiles(const QStringList& paths);
    // Asks every intervalMs and watches nothing.
    void pollEvery(int intervalMs);
    void stop();

signals:
    void lookDue();

private:
    void requestLook();

    QFileSystemWatcher watcher_;
    QTimer poll_;
    QTimer gap_;
    QElapsedTimer sinceLook_;
};
