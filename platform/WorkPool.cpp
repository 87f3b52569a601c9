#include "platform/WorkPool.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// Far more threads than cores: only abandoned work that is stuck in the
// kernel ever holds one for long.
constexpr int MaxThreads = 256;

QThreadPool& pool() {
    // Never destroyed: ending the program must not wait for abandoned work.
    static QThreadPool* threads = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(MaxThreads);
        return p;
    }();
    return *threads;
}

// What the caller of runShared and its helpers share. Helpers hold it, so a
// late helper finds it closed instead of reaching into the caller's frame.
struct SharedPass {
    const std::function<void(std::size_t)>* work = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::condition_variable idle;
    bool open = true;
    int running = 0;
    std::exception_ptr failure;

    void run() {
        try {
            for (std::size_t i; (i = next++) < count;)
                (*work)(i);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(lock);
            if (!failure)
                failure = std::current_exception();
            next = count;
        }
    }
};

} // namespace

void WorkPool::start(std::function<void()> task) {
    pool().start(std::move(task));
}

bool WorkPool::busy() {
    return pool().activeThreadCount() > 0;
}

int WorkPool::coreCount() {
    return std::max(1, QThread::idealThreadCount());
}

void WorkPool::runShared(std::size_t count, int threads,
                         const std::function<void(std::size_t)>& work) {
    auto pass = std::make_shared<SharedPass>();
    pass->work = &work;
    pass->count = count;
    const std::size_t helpers = std::min(std::size_t(std::max(threads, 1)), count);
    for (std::size_t h = 1; h < helpers; ++h) {
        pool().start([pass] {
            {
                const std::lock_guard<std::mutex> hold(pass->lock);
                if (!pass->open)
                    return;
                ++pass->running;
            }
            pass->run();
            const std::lock_guard<std::mutex> hold(pass->lock);
            if (--pass->running == 0)
                pass->idle.notify_all();
        });
    }
    pass->run();
    std::unique_lock<std::mutex> hold(pass->lock);
    pass->open = false;
    pass->idle.wait(hold, [&] { return pass->running == 0; });
    if (pass->failure)
        std::rethrow_exception(pass->failure);
}
