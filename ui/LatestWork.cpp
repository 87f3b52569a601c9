/*
 * Runs work on a thread pool and queues its outcome to this object's thread. Each start cancels
 * the run before it, takes a new id from current_ and gets its own cancel flag, so an older run
 * can't clear the state of a newer one.
 */
#include "ui/LatestWork.h"

#include "ui/HandlerGuard.h"

#include <QWidget>
#include <exception>

LatestWork::LatestWork(QWidget* window)
    : window_(window) {
    pool_.setMaxThreadCount(2);
}

LatestWork::~LatestWork() {
    cancel();
    // The workers use this object, so its members must outlive them.
    pool_.waitForDone();
}

void LatestWork::cancel() {
    if (cancelled_)
        *cancelled_ = true;
    cancelled_.reset();
    ++current_;
    busy_ = false;
}

void LatestWork::startWork(std::function<std::function<void()>(const std::atomic<bool>&)> work) {
    cancel();
    const std::uint64_t id = current_;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancelled_ = cancelled;
    busy_ = true;
    pool_.start([this, id, cancelled, work = std::move(work)] {
        std::function<void()> deliver;
        try {
            deliver = work(*cancelled);
        } catch (...) {
            // The exception travels as a result and is thrown again inside runGuarded, which shows
            // it.
            deliver = [failure = std::current_exception()] { std::rethrow_exception(failure); };
        }
        if (!deliver || *cancelled)
            return;
        // Queued to this object, so it is dropped if this goes first.
        QMetaObject::invokeMethod(
            this,
            [this, id, deliver = std::move(deliver)] {
                // A cancel or new start may come while this call is queued, after the worker's
                // check.
                if (id != current_)
                    return;
                busy_ = false;
                cancelled_.reset();
                runGuarded(window_, deliver);
            },
            Qt::QueuedConnection);
    });
}
