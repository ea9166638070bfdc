/*
 * Computes a Miller stability factor corrected for velocity and air density, and bisects the twist
 * until that factor meets a target.
 */
#include "analysis/twist_search.h"

#include <cmath>
#include <optional>

#include "base/command_units.h"
#include "engine/stability.h"

namespace orvane::analysis {

double miller_stability_factor(const StabilityConditions& c, double twist_in_per_turn) {
  // Returns before the divisions below, which would otherwise divide by a zero diameter.
  if (twist_in_per_turn == 0.0 || c.length_m == 0.0 || c.diameter_m == 0.0) return 0.0;
  // The engine takes twist and length in calibers and mass in grains, here converted with the
  // exact kKgPerGrain.
  const double twist_calibers = std::fabs(twist_in_per_turn) * base::kMetresPerInch / c.diameter_m;
  const double length_calibers = c.length_m / c.diameter_m;
  const double diameter_in = c.diameter_m / base::kMetresPerInch;
  const std::optional<double> factor =
      engine::stability::miller_stability(c.mass_kg / base::kKgPerGrain, twist_calibers, diameter_in, length_calibers);
  // When the engine gives no factor, the result is 0, below any positive target.
  if (!factor) return 0.0;
  return *factor * engine::stability::miller_velocity_correction_for_reports(c.velocity_mps * base::kFeetPerMetre) *
         engine::stability::miller_atmosphere_correction(c.temperature_c, c.pressure_hpa);
}

double twist_for_target_stability(const StabilityConditions& conditions, double target_factor) {
  double fast = kFastestTwistSearchedIn;
  double slow = kSlowestTwistSearchedIn;
  for (int trial = 0; trial < kMaxTwistTrials; ++trial) {
    const double twist = (slow + fast) * 0.5;
    const double factor = miller_stability_factor(conditions, twist);
    // NaN is not above the target: it moves the bracket toward faster twists.
    if (factor > target_factor) {
      fast = twist;
    } else {
      slow = twist;
    }
    // The bracket has already moved when this test passes, so the loop returns the midpoint of the
    // new bracket.
    if (std::fabs(factor - target_factor) < kStabilityFactorTolerance) break;
  }
  return (slow + fast) * 0.5;
}

}  // namespace orvane::analysis
