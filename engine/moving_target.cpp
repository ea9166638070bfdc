/*
 * Turns a LeadError into the line the lead table shows. DisplayText has one overload for each
 * alternative of the cause variant, which std::visit requires. Each overload formats its numbers
 * with base::format_fixed at a fixed number of decimals: one for ranges, two for the residual.
 */
#include "engine/moving_target.h"

#include "base/text_format.h"

namespace orvane::engine::moving_target {
namespace {

struct DisplayText {
  std::string operator()(const InvalidInput& e) const { return "invalid lead input: " + e.what; }
  std::string operator()(const TargetReachesShooter& e) const {
    return "target reaches the shooter before intercept (corrected range " +
           base::format_fixed(e.corrected_range_m, 1) + " m)";
  }
  std::string operator()(const NoConvergence& e) const {
    return "intercept range failed to converge after " + std::to_string(e.iterations) +
           " iterations (residual " + base::format_fixed(e.residual_m, 2) + " m)";
  }
  std::string operator()(const BeyondTrajectorySpan& e) const {
    return "intercept range " + base::format_fixed(e.intercept_range_m, 1) +
           " m lies beyond the solved trajectory span (" + base::format_fixed(e.span_m, 1) + " m)";
  }
  // Only the engine error's message is shown.
  std::string operator()(const SolveFailed& e) const {
    return "trajectory solve failed: " + e.error.message;
  }
};

}  // namespace

std::string LeadError::display() const { return std::visit(DisplayText{}, cause); }

}  // namespace orvane::engine::moving_target
