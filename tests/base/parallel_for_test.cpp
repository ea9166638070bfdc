#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace orvane {
namespace {

class ParallelFor : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override { set_worker_thread_limit(GetParam()); }
  void TearDown() override { set_worker_thread_limit(0); }
};

TEST_P(ParallelFor, CallsEveryIndexExactlyOnce) {
  for (std::size_t count : {0u, 1u, 7u, 1000u}) {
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
  EXPECT_GE(calls.load(), 4);
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelFor, ::testing::Values(1u, 2u, 8u));

TEST(ParallelForSequential, OneThreadRunsInIndexOrderOnTheCaller) {
  set_worker_thread_limit(1);
  std::vector<std::size_t> order;
  parallel_for(5, [&](std::size_t i) { order.push_back(i); });
  set_worker_thread_limit(0);
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace orvane
