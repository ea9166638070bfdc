/*
 * Checks the sweep that lists ranges from a start to an end by repeated addition of a step. It
 * also checks that the sweep refuses infinite bounds, and that it caps the number of ranges and
 * adds a warning when the cap cuts the sweep short. The last test covers the helper that runs one
 * independent solve for each slot index.
 */
#include "analysis/range_sweep.h"

#include <atomic>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::analysis {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SweepRanges, StepsFromStartToEndWithinATenth) {
  // An end up to 0.1 short of the next range still takes it. So 600 is kept when it lies 0.05 past
  // 599.95 and dropped when it lies 0.15 past 599.85. A start past the end, or a NaN bound, gives
  // an empty list with no error rather than a refusal.
  const struct {
    double start, end, step;
    std::vector<double> ranges;
  } cases[] = {
      {100, 600, 100, {100, 200, 300, 400, 500, 600}},
      {100, 650, 100, {100, 200, 300, 400, 500, 600}},
      {100, 599.95, 100, {100, 200, 300, 400, 500, 600}},
      {100, 599.85, 100, {100, 200, 300, 400, 500}},
      {700, 600, 100, {}},
      {0, 0, 50, {0}},
      {kNaN, 600, 100, {}},
      {100, kNaN, 100, {}},
  };
  for (const auto& c : cases) {
    auto swept = sweep_ranges(c.start, c.end, c.step);
    ASSERT_TRUE(swept);
    EXPECT_EQ(swept->ranges, c.ranges) << c.start << " " << c.end;
    EXPECT_EQ(swept->warning, "");
  }
  // Repeated addition, as the tables print it: 0.1 added thrice is not 0.3.
  auto tenths = sweep_ranges(0.0, 0.3, 0.1);
  ASSERT_TRUE(tenths);
  // Three additions give 0.30000000000000004, just over the end of 0.3 but within the allowance,
  // so it is the fourth range and the sweep uses the added value, not a multiple.
  EXPECT_EQ(tenths->ranges[3], 0.1 + 0.1 + 0.1);
}

TEST(SweepRanges, RefusesInfiniteBoundsAndStopsEndlessSweeps) {
  EXPECT_EQ(sweep_ranges(-kInf, 600, 100).error(), "--start must be finite, got -inf");
  EXPECT_EQ(sweep_ranges(100, kInf, 100).error(), "--end must be finite, got inf");
  // The start is checked before the end, so with both bounds infinite only --start is reported.
  EXPECT_EQ(sweep_ranges(kInf, kInf, 100).error(), "--start must be finite, got inf");

  // Near 1e17 adjacent doubles lie 16 apart, so adding 1.0 leaves the range unchanged; both sweeps
  // stop at kMaxSweepPasses ranges and carry the warning.
  for (const auto& [start, end, step] : {std::tuple{-1e300, 600.0, 100.0},  // would take 1e298 passes
                                         std::tuple{1e17, 2e17, 1.0}}) {    // the step moves nothing
    auto swept = sweep_ranges(start, end, step);
    ASSERT_TRUE(swept);
    EXPECT_EQ(swept->ranges.size(), kMaxSweepPasses);
    EXPECT_EQ(swept->warning,
              "warning: the range sweep stops after 100000 ranges; use a larger --step or a "
              "shorter --start/--end span\n");
  }
  // Exactly the cap: no warning.
  auto full = sweep_ranges(1, 100000, 1);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->warning, "");
  EXPECT_EQ(full->ranges.size(), kMaxSweepPasses);
}

// Atomic counters keep each count exact even if slots run on several threads; a count of zero must
// make no call at all.
TEST(RunIndependentSolves, CallsEverySlotOnce) {
  for (std::size_t count : {0u, 3u, 100u}) {
    std::vector<std::atomic<int>> calls(count);
    run_independent_solves(count, [&](std::size_t i) { ++calls[i]; });
    for (const auto& c : calls) EXPECT_EQ(c.load(), 1);
  }
}

}  // namespace
}  // namespace orvane::analysis
