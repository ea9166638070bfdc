#include "analysis/range_sweep.h"

#include <cmath>
#include <string>

#include "base/parallel_for.h"
#include "base/std_streams.h"
#include "base/text_format.h"

namespace orvane::cli {

Result<std::vector<double>> sweep_ranges(double start, double end, double step) {
  if (std::isinf(start)) return Err("--start must be finite, got " + format_number(start));
  if (std::isinf(end)) return Err("--end must be finite, got " + format_number(end));
  std::vector<double> ranges;
  double range = start;
  while (range <= end + kSweepEndToleranceUnits) {
    if (ranges.size() == kMaxSweepPasses) {
      standard_error() << "warning: the range sweep stops after " << kMaxSweepPasses
                       << " ranges; use a larger --step or a shorter --start/--end span\n";
      break;
    }
    ranges.push_back(range);
    range += step;
  }
  return ranges;
}

void run_independent_solves(std::size_t count, const std::function<void(std::size_t)>& solve) {
  if (count < kFewestSolvesWorthThreads) {
    for (std::size_t i = 0; i < count; ++i) solve(i);
    return;
  }
  parallel_for(count, solve);
}

}  // namespace orvane::cli
