// Precession and nutation of the projectile's axis: one step of the angular
// motion the solve loop tracks when precession is switched on. The yaw is not
// integrated but rebuilt every step from a fixed precession amplitude of
// 0.001 rad and a decaying nutation amplitude; the pitch rate is damped by a
// Mach-dependent pitch-damping moment. Plain arithmetic, no allocation.
#pragma once

namespace orvane::engine::precession_nutation {

// The angular state of the projectile's axis.
struct AngularState {
  double pitch_angle = 0.0;       // rad
  double yaw_angle = 0.0;         // rad
  double pitch_rate = 0.0;        // rad/s
  double yaw_rate = 0.0;          // rad/s
  double precession_angle = 0.0;  // rad, phase of the slow mode
  double nutation_phase = 0.0;    // rad, phase of the fast mode

  friend bool operator==(const AngularState&, const AngularState&) = default;
};

// What one angular-motion step needs to know about the projectile and air.
struct AngularMotionParameters {
  double mass_kg = 0.0;
  double diameter_m = 0.0;
  double length_m = 0.0;
  double spin_rate_rad_s = 0.0;
  double axial_inertia = 0.0;       // kg·m²
  double transverse_inertia = 0.0;  // kg·m²
  double speed_mps = 0.0;
  double air_density_kg_m3 = 0.0;
  double mach = 0.0;
  double base_pitch_damping = -8.0;
  double nutation_damping_ratio = 0.05;  // ζ
};

// The state after a step of `dt_s` seconds taken at time `t_s`. An unusable
// projectile or air (zero inertia, speed or length; density not positive)
// returns the state unchanged.
AngularState calculate_combined_angular_motion(const AngularMotionParameters& parameters,
                                               const AngularState& state, double t_s, double dt_s);

}  // namespace orvane::engine::precession_nutation

namespace orvane::engine {
using precession_nutation::AngularState;
}  // namespace orvane::engine
