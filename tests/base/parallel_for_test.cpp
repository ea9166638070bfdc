/*
 * Checks parallel_for across worker limits. Every index must run exactly once, a body's exception
 * must reach the caller, one worker must mean in-order calls on the calling thread, and with no
 * limit set the worker count follows the thread's CPU affinity. The limit is process-wide, so each
 * test puts it back to 0, which hands the count back to the affinity.
 */
#include "base/parallel_for.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <functional>
#include <thread>
#include <stdexcept>
#include <vector>

namespace orvane::base {
namespace {

// The test parameter is the worker limit, and TearDown restores 0 so later tests see the
// affinity-based count.
class ParallelFor : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override { set_worker_thread_limit(GetParam()); }
  void TearDown() override { set_worker_thread_limit(0); }
};

TEST_P(ParallelFor, CallsEveryIndexExactlyOnce) {
  for (std::size_t count : {0u, 1u, 7u, 1000u}) {
    // Counters are atomic because indices may run on several threads at once. Count 0 checks that
    // an empty range calls nothing.
    std::vector<std::atomic<int>> calls(count);
    parallel_for(count, [&](std::size_t i) { calls[i].fetch_add(1); });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i].load(), 1) << "count " << count << " index " << i;
  }
}

TEST_P(ParallelFor, RethrowsAFailureOnTheCallingThread) {
  std::atomic<int> calls{0};
  EXPECT_THROW(parallel_for(100,
                            [&](std::size_t i) {
                              calls.fetch_add(1);
                              if (i == 3) throw std::runtime_error("boom");
                            }),
               std::runtime_error);
  // Other indices may already be running when index 3 throws, so only a lower bound on the number
  // of calls is checked.
  EXPECT_GE(calls.load(), 4);
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelFor, ::testing::Values(1u, 2u, 8u));

TEST(ParallelForSequential, OneThreadRunsInIndexOrderOnTheCaller) {
  set_worker_thread_limit(1);
  std::vector<std::size_t> order;
  parallel_for(5, [&](std::size_t i) { order.push_back(i); });
  // The limit is reset before the check so later tests are not left with a single worker.
  set_worker_thread_limit(0);
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

// Runs `body` on a thread of its own whose CPU affinity is the first
// `cpus` CPUs of this process's; false when the affinity cannot be set.
bool on_thread_with_cpus(int cpus, const std::function<void()>& body) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Gives up when the affinity cannot be read or allows fewer CPUs than asked for.
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < cpus) return false;
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  // Takes the lowest-numbered allowed CPUs until cpus of them are chosen.
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &chosen);
    ++taken;
  }
  bool set = false;
  // sched_setaffinity with pid 0 applies to the calling thread, so running it on a fresh thread
  // leaves the test's own thread unpinned.
  std::thread thread([&] {
    set = ::sched_setaffinity(0, sizeof chosen, &chosen) == 0;
    if (set) body();
  });
  thread.join();
  return set;
}

TEST(ParallelForThreads, FollowTheCpuAffinity) {
  const bool pinned = on_thread_with_cpus(1, [] {
    EXPECT_EQ(worker_thread_count(), 1u);
    // One CPU: the work runs on the caller, in index order.
    std::vector<std::size_t> order;
    parallel_for(5, [&](std::size_t i) { order.push_back(i); });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  });
  // The remaining checks depend on pinning, so the test is skipped where the affinity cannot be
  // set.
  if (!pinned) GTEST_SKIP() << "the CPU affinity cannot be set here";
  on_thread_with_cpus(2, [] { EXPECT_EQ(worker_thread_count(), 2u); });
  // An explicit limit of 3 must override a one-CPU affinity.
  set_worker_thread_limit(3);
  on_thread_with_cpus(1, [] { EXPECT_EQ(worker_thread_count(), 3u) << "a limit set by a test wins"; });
  set_worker_thread_limit(0);
}

}  // namespace
}  // namespace orvane::base
