// The engine's input record, its error value and the trajectory solver.
//
// BallisticInputs describes one shot completely (projectile, rifle, launch
// geometry, station atmosphere copies, powder-temperature model, solver and
// effect switches). A default record is a valid shot: a 10 g, 7.62 mm
// projectile at 800 m/s fired level with a G1 BC of 0.5. Records are plain
// values: copying one duplicates everything it owns.
//
// TrajectorySolver holds one shot ready to solve: the record after the
// powder-temperature model and the caliber/weight recomputation, the
// constant wind, the station atmosphere, optional wind segments, the
// integration limits and two inertia estimates. Construction cannot fail;
// bad values are refused by the solve's checks. A solve only reads its
// solver; zeroing alone writes `inputs.muzzle_angle`.
//
// OrvaneError is the engine's one error: a message text. Its display form is
// the message alone; its debug form is `OrvaneError { message: "..." }`.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/unit_factors.h"
#include "engine/aerodynamic_jump.h"
#include "engine/atmosphere.h"
#include "engine/derivatives.h"
#include "engine/drag.h"
#include "engine/trajectory_result.h"
#include "engine/vector3.h"
#include "engine/wind.h"

namespace orvane::engine {

// The engine's error: one message text.
struct OrvaneError {
  std::string message;

  OrvaneError() = default;
  explicit OrvaneError(std::string text) : message(std::move(text)) {}
  static OrvaneError from(std::string_view text) { return OrvaneError(std::string(text)); }

  // The message alone.
  const std::string& display() const { return message; }
  // OrvaneError { message: "..." } with quotes, backslashes and control
  // characters escaped.
  std::string debug() const;
  // The same over three lines, the member indented by four blanks.
  std::string debug_alternate() const;

  friend bool operator==(const OrvaneError&, const OrvaneError&) = default;
  friend std::ostream& operator<<(std::ostream& out, const OrvaneError& e) { return out << e.message; }
};

// One velocity band (ft/s, whatever the command line's units) with its BC;
// applies to velocities v with velocity_min_fps ≤ v < velocity_max_fps.
struct BcSegment {
  double velocity_min_fps = 0.0;
  double velocity_max_fps = 0.0;
  double bc = 0.0;
  friend bool operator==(const BcSegment&, const BcSegment&) = default;
};

// Measured muzzle velocity at a powder temperature.
struct PowderCurvePoint {
  double temperature_c = 0.0;
  double velocity_mps = 0.0;
  friend bool operator==(const PowderCurvePoint&, const PowderCurvePoint&) = default;
};

// One (Mach number, BC) entry of a BC-by-Mach list.
struct MachBcPoint {
  double mach = 0.0;
  double bc = 0.0;
  friend bool operator==(const MachBcPoint&, const MachBcPoint&) = default;
};

// The constant wind of a solve.
struct WindConditions {
  double speed = 0.0;           // m/s
  double direction = 0.0;       // rad, where the wind comes from: 0 headwind, π/2 from the right
  double vertical_speed = 0.0;  // m/s, positive up
  friend bool operator==(const WindConditions&, const WindConditions&) = default;
};

// The station atmosphere of a solve (humidity in percent here).
struct AtmosphericConditions {
  double temperature = atmosphere::kStandardTemperatureC;  // °C
  double pressure = atmosphere::kStandardPressureHpa;      // hPa
  double humidity = 50.0;                                  // percent, 0 to 100
  double altitude = 0.0;                                   // m
  friend bool operator==(const AtmosphericConditions&, const AtmosphericConditions&) = default;
};

struct BallisticInputs {
  // Projectile.
  double bc_value = 0.5;
  DragModel drag_model = DragModel::G1;
  double bullet_mass = 0.01;                     // kg
  double bullet_diameter = 0.00762;              // m
  double bullet_length = 0.02885270820745592;    // m
  double caliber_inches = 0.3;                   // recomputed by the solver
  double weight_grains = 154.32358352941432;     // recomputed by the solver
  std::optional<std::string> bullet_type;        // selects pitch-damping coefficients
  std::optional<DragTable> custom_drag_table;    // replaces the standard curve
  std::optional<std::vector<BcSegment>> bc_segments;
  bool use_bc_segments = false;
  std::optional<std::vector<MachBcPoint>> bc_mach_table;
  bool use_cluster_bc = false;

  // Rifle and launch.
  double muzzle_velocity = 800.0;  // m/s
  double muzzle_angle = 0.0;       // rad, written by zeroing
  double azimuth_angle = 0.0;      // rad, positive towards +z
  double shot_azimuth = 0.0;       // rad, 0 north, clockwise (Coriolis only)
  double shooting_angle = 0.0;     // rad, positive uphill
  double cant_angle = 0.0;         // rad
  double sight_height = 0.05;      // m
  double muzzle_height = 0.0;      // m
  double twist_rate = 12.0;        // inches per turn; ≤ 0 switches spin effects off
  bool twist_right = true;

  // Shot and sampling.
  double target_distance = 100.0;     // m
  double target_height = 0.0;         // m
  double ground_threshold = -100.0;   // m; finite or −∞
  std::optional<double> latitude;     // degrees (Coriolis only)
  bool sample_trajectory = false;
  double sample_interval = 10.0;      // m

  // Station atmosphere and wind, copies kept for the callers.
  double altitude = 0.0;                                   // m
  double temperature = atmosphere::kStandardTemperatureC;  // °C
  double pressure = atmosphere::kStandardPressureHpa;      // hPa
  double humidity = 0.5;                                   // fraction 0 to 1
  double wind_speed = 0.0;                                 // m/s
  double wind_angle = 0.0;                                 // rad
  bool enable_wind_shear = false;
  std::string wind_shear_model = "none";

  // Powder temperature, applied once by the solver constructor.
  std::optional<double> powder_temp;  // °C
  std::optional<std::vector<PowderCurvePoint>> powder_temp_curve;
  bool use_powder_sensitivity = false;
  double powder_temp_sensitivity = 0.0;  // m/s per °C
  double powder_reference_temp = 15.0;   // °C

  // Integrator and effect switches.
  bool use_rk4 = true;
  bool use_adaptive_rk45 = true;
  bool enable_magnus = false;
  bool enable_coriolis = false;
  bool enable_spin_drift = false;
  bool enable_pitch_damping = false;
  bool enable_precession = false;
  bool enable_aerodynamic_jump = false;

  // A deep copy (a record owns all it holds, so a plain copy is one).
  BallisticInputs clone() const { return *this; }

  // Denominator of the retardation when a custom drag curve is active: the
  // sectional density (lb/in²) when caliber and weight are known, else `bc`
  // (with a one-time warning on standard error).
  double custom_drag_denominator(double bc) const;

  friend bool operator==(const BallisticInputs&, const BallisticInputs&) = default;
};

class TrajectorySolver {
 public:
  static constexpr double kDefaultMaxRangeM = 1000.0;
  static constexpr double kDefaultTimeStepS = 0.001;
  static constexpr std::uint64_t kDefaultMaxPoints = 250000;

  TrajectorySolver(BallisticInputs inputs, WindConditions wind, AtmosphericConditions atmosphere,
                   bool station_conditions_resolved);
  static TrajectorySolver new_with_station_atmosphere_resolution(
      BallisticInputs inputs, WindConditions wind, AtmosphericConditions atmosphere,
      bool station_conditions_resolved) {
    return TrajectorySolver(std::move(inputs), wind, atmosphere, station_conditions_resolved);
  }

  // ---- The shot ----
  BallisticInputs inputs;
  std::optional<WindSock> wind_sock;
  std::optional<std::vector<WeatherZone>> weather_zones;
  WindConditions wind;
  AtmosphericConditions atmosphere;
  double max_range = kDefaultMaxRangeM;  // m
  double time_step = kDefaultTimeStepS;  // s
  std::uint64_t max_points = kDefaultMaxPoints;
  double axial_inertia = 0.0;       // kg·m²
  double transverse_inertia = 0.0;  // kg·m²
  bool station_conditions_resolved = false;
  bool use_cluster_bc = false;

  // Installs wind segments (sorted, vectors precomputed), replacing earlier
  // ones; an empty list removes segmented wind.
  void set_wind_segments(std::vector<WindSegment> segments);

  // Station temperature (°C) and pressure (hPa) a solve uses: the
  // atmosphere's, resolved against the standard atmosphere at the station
  // altitude unless station_conditions_resolved is set.
  std::pair<double, double> station_temperature_pressure() const;

  // The force model (see derivatives.h).
  Vector3 calculate_acceleration(const Vector3& position, const Vector3& velocity,
                                 const Vector3& wind_vector,
                                 const derivatives::StationAir& station) const {
    return derivatives::calculate_acceleration(*this, position, velocity, wind_vector, station);
  }

  // The aerodynamic jump at launch, when switched on and computable.
  std::optional<AerodynamicJump> aerodynamic_jump_components() const {
    return aerodynamic_jump::aerodynamic_jump_components(*this);
  }

  // ---- Solve, checks and zeroing (trajectory_solve and zeroing modules) ----
  base::Result<TrajectoryResult, OrvaneError> solve() const;
  // For zeroing: the points of solve() up to the first one at or beyond
  // `distance_m` downrange (all of them when the flight ends before). The
  // flight stops at that point, so the points and errors up to it are those
  // of solve(); whatever only the rest of the flight could have failed on
  // (its own integration, point limit or result checks) is not looked at.
  base::Result<std::vector<TrajectoryPoint>, OrvaneError> solve_points_through(double distance_m) const;
  base::Result<void, OrvaneError> validate_for_solve() const;
  base::Result<void, OrvaneError> validate_integration_state(const Vector3& position,
                                                       const Vector3& velocity, double t) const;
  base::Result<void, OrvaneError> validate_result_sanity(const TrajectoryResult& result) const;
  base::Result<TerminationReason, OrvaneError> append_terminal_endpoint(
      std::vector<TrajectoryPoint>& points, const Vector3& final_position,
      const Vector3& final_velocity, double& max_height, double t1) const;
  base::Result<double, OrvaneError> calculate_and_set_zero_angle(double zero_distance_m,
                                                           double target_height_m);
  base::Result<std::optional<double>, OrvaneError> zero_trial_height_at(double angle_rad,
                                                                  double zero_distance_m) const;

  // The force model's geometry constants as of construction (a cache: the
  // force model checks them against the current record before use).
  const derivatives::ShotGeometry& shot_geometry() const { return shot_geometry_; }

 private:
  // solve(), or with `stop_past_m` the flight of solve_points_through, whose
  // result then holds only the points when it stopped there.
  base::Result<TrajectoryResult, OrvaneError> fly(std::optional<double> stop_past_m) const;

  derivatives::ShotGeometry shot_geometry_;
};

// Zero angle of a record in the given wind and atmosphere, with a solver of
// its own (station conditions resolved as on the command line); the
// caller's record is not changed.
base::Result<double, OrvaneError> calculate_zero_angle_with_conditions(
    const BallisticInputs& inputs, const WindConditions& wind,
    const AtmosphericConditions& atmosphere, double zero_distance_m, double target_height_m);

}  // namespace orvane::engine
