// The force model: the acceleration of the projectile at one point of its
// flight. Air drag against the air-relative velocity (standard or custom drag
// curve, BC by velocity band, by Mach number or with the cluster scaling),
// the wind at the projectile (constant, with a height profile, or by range
// segment), the air at the projectile's altitude (weather zones, standard
// lapse rates), inclined gravity and, when switched on, Coriolis and Magnus.
//
// The solve loop calls it once per integration stage through a ForceModel,
// which works out once per solve what does not change along the flight; a
// ForceModel gives exactly the numbers of calculate_acceleration. Neither
// allocates (except a sorted copy of an out-of-order BC-by-Mach list, which
// no caller produces) nor builds a table after the first use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/atmosphere.h"
#include "engine/drag.h"
#include "engine/vector3.h"

namespace orvane::engine {
class TrajectorySolver;
struct BallisticInputs;
}

namespace orvane::engine::derivatives {

// The station air of one solve, fixed for the whole solve: the resolved
// station temperature and pressure, and the station air density divided by
// the standard density 1.225 kg/m³.
struct StationAir {
  double temperature_c = atmosphere::kStandardTemperatureC;
  double pressure_hpa = atmosphere::kStandardPressureHpa;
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
Vector3 calculate_acceleration(const engine::TrajectorySolver& solver, const Vector3& position,
                               const Vector3& velocity, const Vector3& wind,
                               const StationAir& station);

// The height profile of a sheared constant wind, by wind_shear_model.
enum class ShearProfile : std::uint8_t { Logarithmic, Flat, PowerLaw };

// The force model of one solve: the solver, the constant wind and the
// station air are fixed when it is made, and everything that follows from
// them alone (the geometry constants, gravity, the inclined constant wind,
// the start air, the drag curve, a BC that does not vary, the sectional
// density) is worked out then instead of at every stage. It also remembers
// the drag curve's last interval, so it is used by one solve at a time. The
// solver must outlive it and must not change while it is in use.
class ForceModel {
 public:
  // `along_a_flight` false prepares the model for a single evaluation
  // (nothing is remembered between calls then).
  ForceModel(const engine::TrajectorySolver& solver, const Vector3& wind,
             const StationAir& station, bool along_a_flight = true);

  // Exactly calculate_acceleration(solver, position, velocity, wind,
  // station) for the values the model was made with.
  Vector3 acceleration(const Vector3& position, const Vector3& velocity);

 private:
  enum class WindSource : std::uint8_t { Segments, Constant, Sheared };

  enum class BcSource : std::uint8_t { Segments, MachTable, Constant, Cluster };

  const engine::TrajectorySolver* solver_;
  double sin_angle_;
  double cos_angle_;
  Vector3 earth_rotation_;
  double station_altitude_m_;
  double station_geopotential_m_;
  Vector3 gravity_;
  bool inclined_;

  WindSource wind_source_;
  ShearProfile shear_profile_ = ShearProfile::PowerLaw;
  Vector3 constant_wind_;        // engine frame
  double shear_wind_x_ = 0.0;    // −s·cos θ, level frame, before the profile factor
  double shear_wind_z_ = 0.0;    // −s·sin θ
  double shear_wind_vertical_ = 0.0;

  // Start air without weather zones.
  double start_temperature_k_;
  double start_pressure_hpa_;
  double start_density_ratio_;
  double humidity_fraction_;

  drag::DragCursor drag_;
  BcSource bc_source_;
  double constant_bc_ = 0.0;  // already raised to the smallest BC
  const std::array<double, 8>* cluster_factors_ = nullptr;
  std::optional<double> sectional_density_;  // lb/in², with a custom drag curve
  bool coriolis_;
  bool magnus_;
};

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

// The sectional density (lb/in²) a custom drag curve divides by: from the
// record's caliber and weight (each falling back to the diameter and mass);
// nothing when either is not positive.
std::optional<double> sectional_density_lb_in2(const engine::BallisticInputs& inputs);

}  // namespace orvane::engine::derivatives
