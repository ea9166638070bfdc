/*
 * Implements the two out-of-line helpers. One estimates length by treating the projectile as a
 * solid cylinder; the other finds a twist by solving the Miller rule for SG = 2, using the
 * cube-root velocity correction. Each returns its fallback value when given non-finite or
 * non-positive inputs.
 */
#include "engine/stability.h"

#include <algorithm>
#include <cmath>

namespace orvane::engine::stability {
namespace {

constexpr double kSolidDensityKgM3 = 7600.0;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kMinLengthCalibers = 1.2;
constexpr double kMaxLengthCalibers = 6.5;
constexpr double kDefaultTwistInches = 12.0;

bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

double estimate_bullet_length_m(double diameter_m, double mass_kg) {
  if (!finite_positive(diameter_m) || !finite_positive(mass_kg)) return 0.0;
  // Volume is m/ρ, cylinder length is volume / (π/4·d²), and dividing by d gives calibers; 0.01 kg
  // at 0.00782 m gives 0.01 / 0.3650 ≈ 0.0274 m, about 3.5 calibers.
  const double calibers =
      mass_kg / (kQuarterPi * diameter_m * diameter_m * kSolidDensityKgM3) / diameter_m;
  return std::clamp(calibers, kMinLengthCalibers, kMaxLengthCalibers) * diameter_m;
}

double default_twist_inches(double diameter_m, double mass_kg, double velocity_mps) {
  if (!finite_positive(diameter_m) || !finite_positive(mass_kg) || !finite_positive(velocity_mps))
    return kDefaultTwistInches;
  const double length_m = estimate_bullet_length_m(diameter_m, mass_kg);
  if (!(length_m > 0.0)) return kDefaultTwistInches;
  const double length_calibers = length_m / diameter_m;
  const double d_in = diameter_m / base::kMetresPerInch;
  const double mass_grains = mass_kg * base::kGrainsPerKilogram;
  const double v_fps = base::kFeetPerMetre * velocity_mps;
  const double denominator =
      2.0 * d_in * d_in * d_in * length_calibers * (1.0 + length_calibers * length_calibers);
  if (!(denominator > 0.0)) return kDefaultTwistInches;
  // Setting SG = 2 in 30·m·fv / (tw²·d³·l·(1 + l²)) gives tw² = 30·m·fv / (2·d³·l·(1 + l²)), so
  // sqrt(x) is the twist in calibers and multiplying by d_in gives inches.
  const double x = mass_grains * 30.0 * miller_velocity_correction(v_fps) / denominator;
  if (!finite_positive(x)) return kDefaultTwistInches;
  const double twist = d_in * std::sqrt(x);
  return finite_positive(twist) ? twist : kDefaultTwistInches;
}

}  // namespace orvane::engine::stability
