#include "analysis/twist_search.h"

#include <cmath>

#include <gtest/gtest.h>

namespace orvane::analysis {
namespace {

// 175 gr, .308 in, 1.24 in long, at 2600 ft/s in 59 °F and 29.92 inHg.
StabilityConditions match_308() {
  StabilityConditions c;
  c.mass_kg = 175 * 6.479891e-05;
  c.diameter_m = 0.308 * 0.0254;
  c.length_m = 1.24 * 0.0254;
  c.velocity_mps = 2600 * 0.3048;
  c.temperature_c = (59.0 - 32.0) * 5.0 / 9.0;
  c.pressure_hpa = 29.92 * 33.8639;
  return c;
}

TEST(MillerStabilityFactor, KnownLoadsAndDegenerateInputs) {
  const StabilityConditions c = match_308();
  EXPECT_NEAR(miller_stability_factor(c, 10.0), 2.40, 0.005);
  EXPECT_NEAR(miller_stability_factor(c, 12.0), 1.67, 0.005);
  EXPECT_EQ(miller_stability_factor(c, -10.0), miller_stability_factor(c, 10.0));
  EXPECT_EQ(miller_stability_factor(c, 0.0), 0.0);
  StabilityConditions no_length = c;
  no_length.length_m = 0.0;
  EXPECT_EQ(miller_stability_factor(no_length, 10.0), 0.0);
  StabilityConditions no_diameter = c;
  no_diameter.diameter_m = 0.0;
  EXPECT_EQ(miller_stability_factor(no_diameter, 10.0), 0.0);
  StabilityConditions backwards = c;
  backwards.velocity_mps = -800.0;
  EXPECT_TRUE(std::isnan(miller_stability_factor(backwards, 10.0)));
  // Thinner air spins a bullet more stably.
  StabilityConditions high = c;
  high.pressure_hpa = 800.0;
  EXPECT_GT(miller_stability_factor(high, 10.0), miller_stability_factor(c, 10.0));
}

TEST(TwistForTargetStability, FindsTheSlowestTwistForTheTarget) {
  const StabilityConditions c = match_308();
  const double for_fully_stable = twist_for_target_stability(c, 1.5);
  const double for_marginal = twist_for_target_stability(c, 1.0);
  EXPECT_NEAR(for_fully_stable, 12.62, 0.005);
  EXPECT_NEAR(for_marginal, 15.5, 0.05);
  EXPECT_LT(for_fully_stable, for_marginal);
  EXPECT_NEAR(miller_stability_factor(c, for_fully_stable), 1.5, 0.01);
}

TEST(TwistForTargetStability, EndsAtTheBracketWhenTheTargetIsOutOfReach) {
  StabilityConditions c = match_308();
  c.length_m = 0.0;  // factor 0 at every twist
  EXPECT_DOUBLE_EQ(twist_for_target_stability(c, 1.5), 1.0);
  c = match_308();
  c.mass_kg = 1.0;  // a 1 kg slug of .308 is stable at any twist searched
  EXPECT_DOUBLE_EQ(twist_for_target_stability(c, 1.5), 40.0);
}

TEST(TwistForTargetStability, ReturnsTheBracketMiddleAfterAnEarlyStop) {
  // A target met at the first trial (20.5 in): the result is the middle of
  // the bracket it leaves, not the trial itself.
  const StabilityConditions c = match_308();
  const double at_first_trial = miller_stability_factor(c, 20.5);
  const double result = twist_for_target_stability(c, at_first_trial + 0.0005);
  EXPECT_DOUBLE_EQ(result, (20.5 + 1.0) / 2.0);
  EXPECT_DOUBLE_EQ(twist_for_target_stability(c, at_first_trial - 0.0005), (40.0 + 20.5) / 2.0);
}

}  // namespace
}  // namespace orvane::analysis
