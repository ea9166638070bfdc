// The ranges of a table's sweep: start, start + step, start + step + step,
// ... while the range is at most end + 0.1 (command-line units). The range is
// accumulated by repeated addition, as the tables have always printed it,
// not computed as start + i × step.
//
// The options read any number, so a sweep could be endless: an infinite
// start or end is refused before any solve (the error names the option), and
// a sweep whose step no longer moves the range, or that would run past
// kMaxSweepPasses ranges, stops there with one warning line for standard
// error. A NaN start or end gives no ranges. The step is the parser's,
// bounded to a positive finite number.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"

namespace orvane::analysis {

inline constexpr double kSweepEndToleranceUnits = 0.1;
inline constexpr std::size_t kMaxSweepPasses = 100000;

// Fewer independent solves than this run on the calling thread: starting
// threads costs more than a handful of short solves.
inline constexpr std::size_t kFewestSolvesWorthThreads = 8;

// The swept ranges in sweep order and, when the sweep stopped at
// kMaxSweepPasses, the warning (with its line feed) the command prints.
struct SweptRanges {
  std::vector<double> ranges;
  std::string warning;
};

// The sweep, or "--start must be finite, got -inf" (likewise --end).
base::Result<SweptRanges> sweep_ranges(double start, double end, double step);

// Runs solve(i) once for every i in [0, count), on every core when there
// are enough of them (base/parallel_for.h: each call writes only its own
// slot and prints nothing), so the caller reads the same slots as one
// thread would fill.
void run_independent_solves(std::size_t count, const std::function<void(std::size_t)>& solve);

}  // namespace orvane::analysis
