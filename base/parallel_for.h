// Runs many independent pieces of work on the CPUs the process may use.
//
// parallel_for(count, work) calls work(i) exactly once for every i in
// [0, count) and returns when all calls have returned. Indices are handed out
// in increasing order to whichever thread is free, so calls run in no fixed
// order: the work must write only to its own slot (say results[i]) and never
// print. The caller reads the slots afterwards in index order, which is what
// keeps a parallel command's output identical to a sequential run.
//
// With one thread, or a count of at most one, everything runs on the calling
// thread in index order. An exception thrown by a call stops the hand-out of
// further indices and is rethrown on the calling thread once every worker has
// finished (the first one thrown wins).
#pragma once

#include <cstddef>
#include <functional>

namespace orvane::base {

// The number of threads parallel_for uses: unless a limit was set, the
// number of CPUs in the calling thread's CPU affinity (so `taskset` and a
// container's CPU set bound it), else the hardware's thread count; at least 1.
unsigned worker_thread_count();

// Sets the thread count parallel_for uses (0 goes back to the CPU count).
// Tests use it to compare one thread with many.
void set_worker_thread_limit(unsigned threads);

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace orvane::base
