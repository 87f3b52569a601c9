#pragma once

#include "sources/LoadProgress.h"

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>

class QWidget;

// Runs a load on a worker thread while the UI thread goes on answering. The
// user's input to the window that started it is held back until it ends;
// after half a second a progress window shows what is being read and offers
// Cancel. What the load asks of its window it must ask through runOnUiThread.
class BackgroundLoad : public LoadProgress {
public:
    explicit BackgroundLoad(QWidget* window);

    // Runs work, which reports to this, and returns once it has ended;
    // an exception it throws is thrown here.
    void run(const std::function<void()>& work);

    // Runs f on the UI thread and waits for it; at once when already there.
    static void runOnUiThread(QWidget* context, const std::function<void()>& f);

    void reading(const QString& name, int index, int count) override;
    void addBytes(qint64 bytes) override;
    bool cancelled() const override { return cancelled_; }
    void cancel() { cancelled_ = true; }

    // The progress window's text at this moment.
    QString progressText() const;

private:
    struct Snapshot {
        QString name;
        int index = -1;
        int count = 0;
    };
    Snapshot snapshot() const;

    QWidget* window_;
    mutable std::mutex mutex_;
    QString name_;
    int index_ = -1;
    int count_ = 0;
    std::atomic<qint64> bytes_{0};
    std::atomic<bool> cancelled_{false};
};
