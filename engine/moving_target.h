// Why one range of a moving-target lead table has no lead.
//
// The lead table finds, for each swept range, the intercept range at which
// the bullet meets a target moving toward or away from the shooter, by
// repeating the time-of-flight lookup until the range settles. A range that
// cannot be computed carries one LeadError instead of a lead; the table goes
// on with the next range. display() gives the text the table shows:
//
//   InvalidInput          "invalid lead input: {what}"
//   TargetReachesShooter  "target reaches the shooter before intercept (corrected range {:.1} m)"
//   NoConvergence         "intercept range failed to converge after {n} iterations (residual {:.2} m)"
//   BeyondTrajectorySpan  "intercept range {:.1} m lies beyond the solved trajectory span ({:.1} m)"
//   SolveFailed           "trajectory solve failed: {engine message}"
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/cli_api.h"

namespace orvane::engine::moving_target {

struct InvalidInput {
  std::string what;  // e.g. "range must be finite and positive, got 0"
};
struct TargetReachesShooter {
  double corrected_range_m = 0.0;
};
struct NoConvergence {
  std::uint32_t iterations = 0;
  double residual_m = 0.0;  // the last change of the intercept range
};
struct BeyondTrajectorySpan {
  double intercept_range_m = 0.0;
  double span_m = 0.0;  // downrange extent of the solved path
};
struct SolveFailed {
  engine::OrvaneError error;
};

struct LeadError {
  std::variant<InvalidInput, TargetReachesShooter, NoConvergence, BeyondTrajectorySpan, SolveFailed>
      cause;

  std::string display() const;
};

}  // namespace orvane::engine::moving_target
