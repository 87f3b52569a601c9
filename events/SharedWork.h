#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// How a pass over the lines shares out its work: a task is a run of at most
// linesPerTask lines of one chunk; threads 0 means one thread per core.
struct WorkSplit {
    int threads = 0;
    int linesPerTask = 1 << 15;

    int threadCount() const {
        return threads > 0 ? threads : std::max(1, int(std::thread::hardware_concurrency()));
    }
};

// Runs work(i) for every i below count on up to threads threads, the
// calling one included, each taking the next i in ascending order; the first
// exception is rethrown once all have ended.
template <class F> void runShared(std::size_t count, int threads, F work) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto worker = [&] {
        try {
            for (std::size_t i; (i = next++) < count;)
                work(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < std::min(std::size_t(threads), count); ++i) {
        try {
            helpers.emplace_back(worker);
        } catch (const std::system_error&) {
            break; // fewer threads, same result
        }
    }
    worker();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}
