#include "analysis/twist_search.h"

#include <cmath>
#include <optional>

#include "base/command_units.h"
#include "engine/stability.h"

namespace orvane::cli {
namespace {

constexpr double kReferenceVelocityFps = 2800.0;
constexpr double kStandardPressureHpa = 1013.25;
constexpr double kStandardTemperatureK = 288.15;
constexpr double kCelsiusToKelvin = 273.15;

}  // namespace

double miller_stability_factor(const StabilityConditions& c, double twist_in_per_turn) {
  if (twist_in_per_turn == 0.0 || c.length_m == 0.0 || c.diameter_m == 0.0) return 0.0;
  const double twist_calibers = std::fabs(twist_in_per_turn) * kMetresPerInch / c.diameter_m;
  const double length_calibers = c.length_m / c.diameter_m;
  const double diameter_in = c.diameter_m / kMetresPerInch;
  const std::optional<double> factor =
      stability::miller_stability(c.mass_kg / kKgPerGrain, twist_calibers, diameter_in, length_calibers);
  if (!factor) return 0.0;
  const double velocity_factor =
      std::pow(c.velocity_mps * kFeetPerMetre / kReferenceVelocityFps, 1.0 / 3.0);
  const double density_factor = (kStandardPressureHpa / c.pressure_hpa) *
                                ((c.temperature_c + kCelsiusToKelvin) / kStandardTemperatureK);
  return (velocity_factor * *factor) * density_factor;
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
    if (std::fabs(factor - target_factor) < kStabilityFactorTolerance) break;
  }
  return (slow + fast) * 0.5;
}

}  // namespace orvane::cli
