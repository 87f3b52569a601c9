#pragma once

#include "platform/WorkPool.h"

// How a pass over the lines shares out its work: a task is a run of at most
// linesPerTask lines of one chunk; threads 0 means one thread per core.
struct WorkSplit {
    int threads = 0;
    int linesPerTask = 1 << 15;

    int threadCount() const { return threads > 0 ? threads : WorkPool::coreCount(); }
};
