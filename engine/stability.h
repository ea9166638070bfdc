// Gyroscopic stability helpers after the Miller rule: the stability factor
// itself (the one formula behind every stability figure of the engine), an
// estimate of a projectile's length from its mass and diameter, and the
// twist that gives a stability factor of 2. Each returns a fallback value
// (nothing, 0 or 12 inches) instead of failing.
#pragma once

#include <optional>

#include "base/unit_factors.h"

namespace orvane::stability {

// The speed the Miller rule is stated for; at another speed v the factor is
// scaled by the cube root of v / 2800 ft/s.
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

// Length of a solid cylinder of density 7600 kg/m³ with this mass and
// diameter, held between 1.2 and 6.5 calibers; 0 unless both are finite and
// positive.
double estimate_bullet_length_m(double diameter_m, double mass_kg);

// The twist (inches per turn) for a stability factor of 2 at this muzzle
// velocity; 12 when it cannot be computed.
double default_twist_inches(double diameter_m, double mass_kg, double velocity_mps);

}  // namespace orvane::stability
