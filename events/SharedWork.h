#pragma once

#include "platform/WorkPool.h"

#include <algorithm>
#include <cstddef>
#include <thread>

// How a pass over the lines shares out its work: a task is a run of at most
// linesPerTask lines of one chunk; threads 0 means one thread per core.
struct WorkSplit {
    int threads = 0;
    int linesPerTask = 1 << 15;

    int threadCount() const {
        return threads > 0 ? threads : std::max(1, int(std::thread::hardware_concurrency()));
    }
};

// Runs work(i) for every i below count on up to threads threads of the work
// pool, the calling one included; the first exception is rethrown once all
// have ended.
template <class F> void runShared(std::size_t count, int threads, F work) {
    WorkPool::runShared(count, threads, [&work](std::size_t i) { work(i); });
}
