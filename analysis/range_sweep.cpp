/*
 * Turns a table's start, end and step into its list of ranges, with a cap on how many it keeps,
 * and runs a batch of independent solves either in order on the calling thread or through
 * base::parallel_for.
 */
#include "analysis/range_sweep.h"

#include <cmath>
#include <string>

#include "base/parallel_for.h"
#include "base/text_format.h"

namespace orvane::analysis {

base::Result<SweptRanges> sweep_ranges(double start, double end, double step) {
  if (std::isinf(start)) return base::Err("--start must be finite, got " + base::format_number(start));
  if (std::isinf(end)) return base::Err("--end must be finite, got " + base::format_number(end));
  SweptRanges swept;
  double range = start;
  // Example: start 0, end 100, step 25 gives 0, 25, 50, 75 and 100, because 100 <= 100.1; a NaN
  // start or end makes this test false at once.
  while (range <= end + kSweepEndToleranceUnits) {
    // Tested before the push, so at most kMaxSweepPasses ranges are kept; this also ends a sweep
    // whose step has stopped moving the range.
    if (swept.ranges.size() == kMaxSweepPasses) {
      swept.warning = "warning: the range sweep stops after " + std::to_string(kMaxSweepPasses) +
                      " ranges; use a larger --step or a shorter --start/--end span\n";
      break;
    }
    swept.ranges.push_back(range);
    range += step;
  }
  return swept;
}

void run_independent_solves(std::size_t count, const std::function<void(std::size_t)>& solve) {
  if (count < kFewestSolvesWorthThreads) {
    for (std::size_t i = 0; i < count; ++i) solve(i);
    return;
  }
  base::parallel_for(count, solve);
}

}  // namespace orvane::analysis
