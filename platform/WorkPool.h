#pragma once

#include <cstddef>
#include <functional>

// The threads every piece of work off the UI thread runs on: the loads,
// listings, filters, finds, counts and exports, and the helpers of their
// data-parallel passes. A task never waits for a free thread, so work stuck
// in the kernel (a dead network share) holds up nothing else; it is left to
// finish on its own, and the program does not wait for it when it ends.
namespace WorkPool {

void start(std::function<void()> task);

// Some task is still running or waiting, abandoned work included.
bool busy();

// How many threads a data-parallel pass runs on: one a core.
int coreCount();

// Runs work(i) for every i below count on up to threads threads, the
// calling one included, each taking the next i in ascending order; the
// first exception is rethrown once all have ended. A helper that starts
// only after the caller has run out of items does nothing.
void runShared(std::size_t count, int threads, const std::function<void(std::size_t)>& work);

} // namespace WorkPool
