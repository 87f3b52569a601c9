#pragma once

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Runs one piece of work at a time off the UI thread and hands its result
// back to the UI thread. Starting another piece cancels the one before:
// its result is dropped, as is any result that comes after cancel(). The
// work is told through a flag, which it reads between its steps.
class LatestWork : public QObject {
public:
    // Errors the work or its result handler throws show in window's error box.
    explicit LatestWork(QWidget* window);
    // Cancels the work and waits for it to end.
    ~LatestWork() override;

    // work runs on a worker thread and gives nothing once cancelled; done
    // runs on the UI thread with what it gave.
    template <class Result>
    void start(std::function<std::optional<Result>(const std::atomic<bool>& cancelled)> work,
               std::function<void(Result)> done) {
        startWork([work = std::move(work), done = std::move(done)](
                      const std::atomic<bool>& cancelled) -> std::function<void()> {
            std::optional<Result> result = work(cancelled);
            if (!result)
                return {};
            return [done, result = std::move(*result)] { done(result); };
        });
    }

    void cancel();
    // A result is still to come.
    bool isBusy() const { return busy_; }

private:
    // work gives what is to run on the UI thread, or nothing.
    void startWork(std::function<std::function<void()>(const std::atomic<bool>&)> work);

    QWidget* window_;
    std::uint64_t current_ = 0;
    bool busy_ = false;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    // Two threads, so that new work never waits behind cancelled work for long.
    QThreadPool pool_;
};
