/*
 * Computes the Miller stability factor of a record, corrected for muzzle velocity and station air.
 * A missing length is estimated from mass and diameter, and the inputs are converted to the rule's
 * units: grains, inches and calibers. Whenever the raw factor cannot be formed, the result is 0.
 */
#include "engine/spin_drift.h"

#include <cmath>
#include <optional>

#include "engine/cli_api.h"
#include "engine/stability.h"

namespace orvane::engine::spin_drift {

double effective_sg_from_inputs(const engine::BallisticInputs& inputs, double temperature_c,
                                double pressure_hpa) {
  const double d = inputs.bullet_diameter;
  double length = inputs.bullet_length;
  if (length <= 0.0 && d > 0.0) {
    length = stability::estimate_bullet_length_m(d, inputs.bullet_mass);
    if (length == 0.0) length = 4.5 * d;
  }
  if (inputs.twist_rate == 0.0 || length == 0.0 || d == 0.0) return 0.0;
  // The sign of the twist is dropped; 10 in at 0.00782 m gives 0.254 / 0.00782 ≈ 32.5 calibers.
  const double twist_calibers = std::fabs(inputs.twist_rate) * base::kMetresPerInch / d;
  const double d_in = d / base::kMetresPerInch;
  const double l = length / d;
  const std::optional<double> sg =
      stability::miller_stability(inputs.bullet_mass / base::kKgPerGrain, twist_calibers, d_in, l);
  if (!sg) return 0.0;
  const double v_fps = inputs.muzzle_velocity * base::kFeetPerMetre;
  return *sg * stability::miller_velocity_correction(v_fps) *
         stability::miller_atmosphere_correction(temperature_c, pressure_hpa);
}

}  // namespace orvane::engine::spin_drift
