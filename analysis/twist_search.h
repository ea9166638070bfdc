// Gyroscopic stability of a spin-stabilised projectile by the Miller rule,
// and the slowest twist that still reaches a wanted stability factor.
//
// miller_stability_factor corrects the engine's Miller factor
// (engine::stability::miller_stability) for muzzle velocity (v / 2800 ft/s raised to
// 1/3, engine::stability::miller_velocity_correction_for_reports) and for air
// density (standard 15 °C and 1013.25 hPa over the station's temperature and
// pressure, engine::stability::miller_atmosphere_correction). A twist, length
// or diameter of exactly 0 gives 0; a negative twist counts as its
// magnitude; a negative velocity gives NaN.
//
// twist_for_target_stability bisects the twist between 1 and 40 inches per
// turn: the factor falls as the twist gets slower, so a factor above the
// target moves the bracket toward slower twists. It stops once the factor
// lies within 0.001 of the target, or after 100 trials, and returns the
// middle of the bracket after its last update (not the last trial). It
// never fails: an unreachable target ends at the nearer end of the bracket.
#pragma once

#include "engine/atmosphere.h"

namespace orvane::analysis {

inline constexpr double kFastestTwistSearchedIn = 1.0;
inline constexpr double kSlowestTwistSearchedIn = 40.0;
inline constexpr int kMaxTwistTrials = 100;
inline constexpr double kStabilityFactorTolerance = 0.001;

// The projectile and the air, SI units.
struct StabilityConditions {
  double mass_kg = 0.0;
  double diameter_m = 0.0;
  double length_m = 0.0;
  double velocity_mps = 0.0;
  double temperature_c = engine::atmosphere::kStandardTemperatureC;
  double pressure_hpa = engine::atmosphere::kStandardPressureHpa;
};

double miller_stability_factor(const StabilityConditions& conditions, double twist_in_per_turn);

// The twist in inches per turn, between 1 and 40, at which the factor meets
// `target_factor`.
double twist_for_target_stability(const StabilityConditions& conditions, double target_factor);

}  // namespace orvane::analysis
