// The force model: the acceleration of the projectile at one point of its
// flight. Air drag against the air-relative velocity (standard or custom drag
// curve, BC by velocity band, by Mach number or with the cluster scaling),
// the wind at the projectile (constant, with a height profile, or by range
// segment), the air at the projectile's altitude (weather zones, standard
// lapse rates), inclined gravity and, when switched on, Coriolis and Magnus.
//
// The solve loop calls it once per integration stage: it allocates nothing
// (except a sorted copy of an out-of-order BC-by-Mach list, which no caller
// produces), builds no table after the first use and keeps no state.
#pragma once

#include <optional>

#include "engine/vector3.h"

namespace orvane::cli_api {
class TrajectorySolver;
}

namespace orvane::derivatives {

inline constexpr double kGravityMps2 = 9.80665;

// The station air of one solve, fixed for the whole solve: the resolved
// station temperature and pressure, and the station air density divided by
// the standard density 1.225 kg/m³.
struct StationAir {
  double temperature_c = 15.0;
  double pressure_hpa = 1013.25;
  double density_ratio = 1.0;
};

// Force-model constants that depend only on the shot's geometry (the sine
// and cosine of the shooting angle, Earth's rotation in the engine frame,
// the station's geopotential height). A solver computes them once when it is
// built; a call uses them only while the values they came from are still
// those of the solver (a caller may edit the record after construction), and
// computes them afresh otherwise.
struct ShotGeometry {
  // The values the constants came from.
  double shooting_angle = 0.0;
  bool has_latitude = false;
  double latitude_deg = 0.0;
  double shot_azimuth = 0.0;
  double station_altitude_m = 0.0;
  // The constants.
  double sin_angle = 0.0;
  double cos_angle = 1.0;
  Vector3 earth_rotation;  // rad/s, engine frame; zero without a latitude
  double station_geopotential_m = 0.0;

  static ShotGeometry of(double shooting_angle, std::optional<double> latitude_deg,
                         double shot_azimuth, double station_altitude_m);
  // True when the constants were computed from exactly these values.
  bool computed_from(double shooting_angle, const std::optional<double>& latitude_deg,
                     double shot_azimuth, double station_altitude_m) const;
};

// Acceleration (m/s², engine frame) at `position` (only x and y are read)
// with the ground-relative `velocity`. `wind` is the constant wind in the
// level frame, used only without wind segments and wind shear.
Vector3 calculate_acceleration(const cli_api::TrajectorySolver& solver, const Vector3& position,
                               const Vector3& velocity, const Vector3& wind,
                               const StationAir& station);

// Unit direction of the Magnus force caused by the yaw of repose: the
// component of gravity across the flight path, reversed for a left-hand
// twist. Nothing when the velocity or that component is (nearly) zero or not
// finite.
std::optional<Vector3> yaw_of_repose_magnus_direction(const Vector3& velocity,
                                                      const Vector3& gravity, bool twist_right);

// Factor of the cluster-BC scaling (G7) for a projectile at a velocity in
// ft/s.
double cluster_bc_factor(double bc_value, double caliber_inches, double weight_grains,
                         double velocity_fps);

}  // namespace orvane::derivatives
