#include "base/parallel_for.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::base {
namespace {

std::atomic<unsigned> thread_limit{0};

// The number of CPUs in the calling thread's affinity mask, or nothing when
// it cannot be read. The mask is read with a set large enough for the
// machine's CPU numbers, grown while the kernel refuses a smaller one.
std::optional<unsigned> cpus_in_affinity_mask() {
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) return std::nullopt;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const int read = ::sched_getaffinity(0, size, set);
    const int count = CPU_COUNT_S(size, set);
    CPU_FREE(set);
    if (read == 0) return count > 0 ? std::optional<unsigned>(static_cast<unsigned>(count)) : std::nullopt;
    if (errno != EINVAL) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

unsigned worker_thread_count() {
  const unsigned limit = thread_limit.load(std::memory_order_relaxed);
  if (limit != 0) return limit;
  // The CPUs this process may run on (taskset, a container's CPU set), not
  // all the machine has: more threads than that only take turns.
  if (const std::optional<unsigned> cpus = cpus_in_affinity_mask()) return *cpus;
  return std::max(1u, std::thread::hardware_concurrency());
}

void set_worker_thread_limit(unsigned threads) { thread_limit.store(threads, std::memory_order_relaxed); }

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& work) {
  const std::size_t threads = std::min<std::size_t>(worker_thread_count(), count);
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }

  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr first_failure;
  std::mutex failure_mutex;
  auto drain = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failure_mutex);
        if (!first_failure) first_failure = std::current_exception();
        stop.store(true, std::memory_order_relaxed);
      }
    }
  };

  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(drain);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones that started, and this one, share
    // the work.
  }
  drain();
  for (std::thread& helper : helpers) helper.join();
  if (first_failure) std::rethrow_exception(first_failure);
}

}  // namespace orvane::base
