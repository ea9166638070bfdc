// Gyroscopic stability helpers after the Miller rule: the stability factor
// itself, an estimate of a projectile's length from its mass and diameter,
// and the twist that gives a stability factor of 2. Each returns a fallback
// value (0 or 12 inches) instead of failing.
#pragma once

#include "base/unit_factors.h"

namespace orvane::stability {


// Miller: SG = 30·m_gr / (tw²·d_in³·l·(1 + l²)), tw the twist and l the
// length in calibers. Returns 0 when the denominator is 0.
double miller_stability(double mass_grains, double twist_calibers, double diameter_in,
                        double length_calibers);

// Length of a solid cylinder of density 7600 kg/m³ with this mass and
// diameter, held between 1.2 and 6.5 calibers; 0 unless both are finite and
// positive.
double estimate_bullet_length_m(double diameter_m, double mass_kg);

// The twist (inches per turn) for a stability factor of 2 at this muzzle
// velocity; 12 when it cannot be computed.
double default_twist_inches(double diameter_m, double mass_kg, double velocity_mps);

}  // namespace orvane::stability
