/*
 * Advances the projectile's axis by one time step. A Miller stability factor at the current speed
 * sets the slow (precession) and fast (nutation) frequencies, whose phases advance linearly. The
 * pitch rate is damped by a moment built from damping_coefficient. Yaw and its rate are then
 * rebuilt from the two phases. Nothing is kept between calls, so the caller must feed each
 * returned state back in with a growing t_s.
 */
#include "engine/precession_nutation.h"

#include <cmath>
#include <numbers>

#include "engine/stability.h"

namespace orvane::engine::precession_nutation {
namespace {

constexpr double kPrecessionAmplitudeRad = 0.001;
constexpr double kMaxNutationAmplitudeRad = 0.1;

// Pitch-damping coefficient by Mach with base b below Mach 0.8.
double damping_coefficient(double base, double mach) {
  if (mach < 0.8) return base;
  if (mach < 1.0) return base + (-3.0 - base) * (mach - 0.8) / 0.2;
  if (mach < 1.2) return -3.0 + 5.0 * (mach - 1.0) / 0.2;
  return 2.0 - 7.0 * std::fmin((mach - 1.2) / 0.8, 1.0);
}

}  // namespace

AngularState calculate_combined_angular_motion(const AngularMotionParameters& p,
                                               const AngularState& state, double t_s, double dt_s) {
  if (p.transverse_inertia == 0.0 || p.speed_mps == 0.0 || p.length_m == 0.0 ||
      !(std::isfinite(p.air_density_kg_m3) && p.air_density_kg_m3 > 0.0))
    return state;

  // Gyroscopic stability at the current speed.
  const double d_in = p.diameter_m / base::kMetresPerInch;
  const double turns_per_s = std::fabs(p.spin_rate_rad_s) / (2.0 * std::numbers::pi);
  const double v_fps = p.speed_mps * base::kFeetPerMetre;
  // Inches of travel per turn: speed in feet per second times 12, over turns per second.
  const double twist_in = 12.0 * v_fps / turns_per_s;
  const double twist_calibers = twist_in / d_in;
  const double length_calibers = p.length_m / p.diameter_m;
  const double mass_grains = p.mass_kg / base::kKgPerGrain;
  // 0 without a Miller denominator, which the checks below refuse.
  const double sg =
      stability::miller_stability(mass_grains, twist_calibers, d_in, length_calibers).value_or(0.0);
  const double sg_corrected = sg * stability::miller_velocity_correction(v_fps) *
                              stability::miller_density_correction(p.air_density_kg_m3);

  const double zeta = p.nutation_damping_ratio;
  double slow = 0.0;
  double fast = 0.0;
  double nutation_amplitude = 0.0;
  // Only a gyroscopically stable projectile (corrected factor above 1) gets the two modes.
  // Otherwise both frequencies and the nutation amplitude stay 0, the phases never advance, and
  // yaw stays at 0.001 × cos of the incoming precession angle.
  const bool usable = d_in > 0.0 && turns_per_s > 0.0 && p.length_m > 0.0 && mass_grains > 0.0 &&
                      twist_in > 0.0 && sg != 0.0 &&
                      p.spin_rate_rad_s != 0.0 && sg_corrected > 1.0;
  if (usable) {
    const double omega0 = p.spin_rate_rad_s * p.axial_inertia / (2.0 * p.transverse_inertia);
    // sg_corrected > 1 keeps the root real. Example: 2 gives σ ≈ 0.707, so the modes are about
    // 0.29 and 1.71 times omega0.
    const double sigma = std::sqrt(1.0 - 1.0 / sg_corrected);
    slow = omega0 * (1.0 - sigma);
    fast = omega0 * (1.0 + sigma);
    nutation_amplitude =
        fast == 0.0 ? 0.0
                    : std::fmin(kPrecessionAmplitudeRad * std::exp(-zeta * fast * t_s),
                                kMaxNutationAmplitudeRad);
  }

  AngularState next = state;
  next.precession_angle += slow * dt_s;
  next.nutation_phase += fast * dt_s;

  if (next.pitch_rate != 0.0) {
    const double d = p.diameter_m;
    const double c = damping_coefficient(p.base_pitch_damping, p.mach);
    const double dynamic_pressure = 0.5 * p.air_density_kg_m3 * p.speed_mps * p.speed_mps;
    const double moment = dynamic_pressure * (std::numbers::pi * d * d / 4.0) * d * c *
                          (d * next.pitch_rate / p.speed_mps);
    next.pitch_rate += moment / p.transverse_inertia * dt_s;
  }
  // The angle advances with the rate already damped above.
  next.pitch_angle += next.pitch_rate * dt_s;

  next.yaw_angle = kPrecessionAmplitudeRad * std::cos(next.precession_angle) +
                   nutation_amplitude * std::sin(next.nutation_phase);
  // This is the time derivative of the yaw expression, with the nutation amplitude decaying at the
  // rate ζ × fast.
  next.yaw_rate = -kPrecessionAmplitudeRad * slow * std::sin(next.precession_angle) +
                  nutation_amplitude * fast *
                      (std::cos(next.nutation_phase) - zeta * std::sin(next.nutation_phase));
  return next;
}

}  // namespace orvane::engine::precession_nutation
