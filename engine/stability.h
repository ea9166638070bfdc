// Gyroscopic stability helpers after the Miller rule: the stability factor
// itself and its corrections for speed and air (the formulas behind every
// stability figure of the program), an estimate of a projectile's length
// from its mass and diameter, and the twist that gives a stability factor
// of 2. Each returns a fallback value (nothing, 0 or 12 inches) instead of
// failing.
//
// The Miller rule is stated for 2800 ft/s in standard air (15 °C,
// 1013.25 hPa, 1.225 kg/m³). At another speed v the factor is scaled by
// miller_velocity_correction(v) (the `stability` report and the trajectory
// summary take miller_velocity_correction_for_reports, below); in other air
// by the ratio of standard to actual density, which the callers know in one
// of two forms: as station temperature and pressure
// (miller_atmosphere_correction) or as the density itself
// (miller_density_correction). The corrected factor is the product
// factor × velocity correction × air correction, in that order.
#pragma once

#include <cmath>
#include <optional>

#include "base/unit_factors.h"
#include "engine/atmosphere.h"

namespace orvane::engine::stability {

// The speed the Miller rule is stated for.
inline constexpr double kMillerReferenceVelocityFps = 2800.0;

// Miller: SG = 30·m_gr / (tw²·d_in³·l·(1 + l²)), tw the twist and l the
// length in calibers. Nothing when the denominator is 0, so that each caller
// keeps its own fallback. Inline: the force model and the angular motion
// evaluate it at every step.
inline std::optional<double> miller_stability(double mass_grains, double twist_calibers,
                                              double diameter_in, double length_calibers) {
  const double denominator = twist_calibers * twist_calibers * diameter_in * diameter_in *
                             diameter_in * length_calibers *
                             (1.0 + length_calibers * length_calibers);
  if (denominator == 0.0) return std::nullopt;
  return 30.0 * mass_grains / denominator;
}

// (v / 2800 ft/s)^(1/3), the speed correction of the Miller factor, as the
// engine's spin models take it: the cube root.
inline double miller_velocity_correction(double velocity_fps) {
  return std::cbrt(velocity_fps / kMillerReferenceVelocityFps);
}

// The same correction as the `stability` report and the trajectory
// summary's stability estimate take it: v / 2800 ft/s raised to the double
// nearest 1/3. For about half of all speeds it differs from the cube root in
// the last bit, which the trajectory summary's JSON prints, so each keeps
// its own form; and a negative speed gives NaN here (the `stability`
// report's "not a number") where the cube root gives a negative correction.
inline double miller_velocity_correction_for_reports(double velocity_fps) {
  return std::pow(velocity_fps / kMillerReferenceVelocityFps, 1.0 / 3.0);
}

// Standard over actual air density, from the station's temperature and
// pressure: (1013.25 / P) · ((T + 273.15) / 288.15).
inline double miller_atmosphere_correction(double temperature_c, double pressure_hpa) {
  return (atmosphere::kStandardPressureHpa / pressure_hpa) *
         ((temperature_c + atmosphere::kKelvinOffset) / atmosphere::kStandardTemperatureK);
}

// Standard over actual air density, from the density: 1.225 / ρ.
inline double miller_density_correction(double density_kg_m3) {
  return atmosphere::kStandardDensityKgM3 / density_kg_m3;
}

// Length of a solid cylinder of density 7600 kg/m³ with this mass and
// diameter, held between 1.2 and 6.5 calibers; 0 unless both are finite and
// positive.
double estimate_bullet_length_m(double diameter_m, double mass_kg);

// The twist (inches per turn) for a stability factor of 2 at this muzzle
// velocity; 12 when it cannot be computed.
double default_twist_inches(double diameter_m, double mass_kg, double velocity_mps);

}  // namespace orvane::engine::stability
