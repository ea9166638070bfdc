/*
 * Checks the display text of each kind of lead error: a fixed wording per kind, ranges written
 * with one decimal (-12.34 as -12.3, 1200 as 1200.0), the residual with two decimals (0.456 as
 * 0.46), the iteration count as an integer, and a NaN range written as "NaN".
 */
#include "engine/moving_target.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace orvane::engine::moving_target {
namespace {

TEST(LeadError, DisplayTexts) {
  const struct {
    LeadError error;
    std::string text;
  } cases[] = {
      {{InvalidInput{"range must be finite and positive, got 0"}},
       "invalid lead input: range must be finite and positive, got 0"},
      {{TargetReachesShooter{-12.34}},
       "target reaches the shooter before intercept (corrected range -12.3 m)"},
      {{NoConvergence{10, 0.456}},
       "intercept range failed to converge after 10 iterations (residual 0.46 m)"},
      {{BeyondTrajectorySpan{1234.56, 1200.0}},
       "intercept range 1234.6 m lies beyond the solved trajectory span (1200.0 m)"},
      {{SolveFailed{engine::OrvaneError("bullet_mass must be finite and greater than zero")}},
       "trajectory solve failed: bullet_mass must be finite and greater than zero"},
      // Numbers that are not finite read as the rest of the program writes them.
      {{BeyondTrajectorySpan{std::numeric_limits<double>::quiet_NaN(), 0.0}},
       "intercept range NaN m lies beyond the solved trajectory span (0.0 m)"},
  };
  // Each case compares the whole string, so any change in wording or rounding shows here.
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

}  // namespace
}  // namespace orvane::engine::moving_target
