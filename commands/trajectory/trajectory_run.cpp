/*
 * Runs the local `trajectory` solve and passes its result to the report chosen by the output
 * format. run_trajectory converts the config into engine inputs through
 * trajectory_inputs_from_config, which builds on shot_projectile_inputs and a twist from
 * estimate_twist_inches. It then checks any downrange wind segments, solves, and warns when the
 * shot's Mach range leaves a custom drag table. Next it derives the TrajectoryEstimates (Miller
 * stability, spin drift, mover speed, time-cap stop) before dispatching to the JSON, CSV, table or
 * PDF writer. The conversion and twist helpers are shared with the online comparison, so both
 * solve the same shot.
 */
#include "commands/trajectory/trajectory_run.h"

#include <cmath>
#include <optional>
#include <tuple>

#include "analysis/sampled_trajectory.h"
#include "base/command_units.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unit_factors.h"
#include "commands/dispatch_messages.h"
#include "commands/trajectory/dope_card_assembly.h"
#include "commands/trajectory/trajectory_output.h"
#include "commands/trajectory/trajectory_table.h"
#include "engine/atmosphere.h"
#include "engine/stability.h"

namespace orvane::commands {
namespace {

// A last point at or after 99.95 s marks a flight that may have ended on the time limit rather
// than on range.
constexpr double kTimeCapS = 99.95;

// Notes and checks of downrange wind segments; an error ends the run.
base::Result<void, ProgramError> check_wind_segments(const TrajectoryConfig& config) {
  // Wind shear and segments together end the run before any solve.
  if (config.enable_wind_shear) {
    return base::Err(ProgramError(
        "--wind-segment cannot be combined with --enable-wind-shear (downrange segments + "
        "altitude shear is not yet a defined model)"));
  }
  // Written as !(x == 0.0) so that a NaN scalar wind also triggers the note.
  if (!(config.wind_speed == 0.0) || !(config.wind_vertical == 0.0)) {
    base::standard_error() << "note: --wind-segment overrides --wind-speed/--wind-direction/--wind-vertical "
                 "(scalar wind ignored)\n";
  }
  // Coverage is the farthest until_distance_m of any segment, whatever their order; segments to
  // 300 m and 600 m cover 600 m.
  double covered = 0.0;
  for (const engine::WindSegment& segment : config.wind_segments) {
    covered = std::fmax(covered, segment.until_distance_m);
  }
  // There is 1 m of slack: a 1000 m trajectory with segments to 999.5 m gives no warning, while
  // segments to 998 m do.
  if (config.max_range - 1.0 > covered) {
    const base::CommandUnits units(config.units);
    const std::string_view label = units.distance_label();
    const std::string covered_text = base::format_fixed(units.distance_from_m(covered), 0);
    base::standard_error() << "warning: wind segments cover only " << covered_text << ' ' << label << " of the "
              << base::format_fixed(units.distance_from_m(config.max_range), 0) << ' ' << label
              << " trajectory; wind is treated as zero beyond " << covered_text << ' ' << label
              << '\n';
  }
  return {};
}

void warn_outside_drag_table(const TrajectoryConfig& config,
                             const engine::TrajectoryResult& result) {
  const engine::DragTable& table = *config.drag_table;
  // The second member of the atmosphere pair serves as the speed of sound used to turn speeds into
  // Mach numbers.
  const double speed_of_sound =
      engine::atmosphere::calculate_atmosphere(config.temperature, config.pressure, config.humidity).second;
  // A non-finite or non-positive speed of sound, or an empty Mach column, skips the check without
  // a message.
  if (!(std::isfinite(speed_of_sound) && speed_of_sound > 0.0) || table.mach().empty()) return;
  // The shot spans impact speed to muzzle speed. With 850 m/s at the muzzle, 400 m/s at impact and
  // sound at 340 m/s, this gives [1.18, 2.50], and only those ends are compared with the table's
  // first and last Mach.
  const double low = result.impact_velocity / speed_of_sound;
  const double high = config.velocity / speed_of_sound;
  const double first = table.mach().front();
  const double last = table.mach().back();
  if (first > low || high > last) {
    base::standard_error() << "Warning: shot Mach range [" << base::format_fixed(low, 2) << ", "
              << base::format_fixed(high, 2) << "] extends beyond the drag table domain ["
              << base::format_fixed(first, 2) << ", " << base::format_fixed(last, 2)
              << "]; the nearest tabulated Cd is held outside that range (approximate).\n";
  }
}

}  // namespace

// A twist in the config wins; otherwise the default comes from diameter, mass and velocity.
double estimate_twist_inches(const TrajectoryConfig& config) {
  if (config.twist_rate) return *config.twist_rate;
  return engine::stability::default_twist_inches(config.diameter, config.mass, config.velocity);
}

// Sets only the projectile and powder fields. The sensitivity is converted to m/s per °C only when
// it is enabled and is zero otherwise, while the reference temperature is always converted to °C.
engine::BallisticInputs shot_projectile_inputs(const TrajectoryConfig& config) {
  const base::CommandUnits units(config.units);
  engine::BallisticInputs inputs;
  inputs.bc_value = config.bc;
  inputs.bullet_mass = config.mass;
  inputs.muzzle_velocity = config.velocity;
  inputs.bullet_diameter = config.diameter;
  inputs.bullet_length = config.bullet_length;
  inputs.sight_height = config.sight_height;
  inputs.muzzle_height = config.bore_height;
  inputs.drag_model = analysis::engine_drag_model(config.drag_model);
  inputs.bc_segments = config.bc_segments;
  inputs.use_bc_segments = config.use_bc_segments;
  // The inputs get a clone of the custom table, leaving the config's table in place.
  if (config.drag_table) inputs.custom_drag_table = config.drag_table->clone();
  inputs.use_cluster_bc = config.use_cluster_bc;
  inputs.use_powder_sensitivity = config.use_powder_sensitivity;
  inputs.powder_temp_sensitivity =
      config.use_powder_sensitivity ? units.powder_sensitivity_mps_per_c(config.powder_temp_sensitivity)
                                    : 0.0;
  inputs.powder_reference_temp = units.temperature_c(config.powder_reference_temp);
  inputs.powder_temp = config.powder_temp;
  inputs.powder_temp_curve = config.powder_temp_curve;
  return inputs;
}

// Adds geometry, atmosphere, wind and feature switches to the projectile fields, and converts
// every angle from degrees to radians. Without --enable-wind-shear, the shear model is "none"
// whatever model was chosen.
engine::BallisticInputs trajectory_inputs_from_config(const TrajectoryConfig& config, double twist_inches) {
  engine::BallisticInputs inputs = shot_projectile_inputs(config);
  inputs.latitude = config.latitude;
  inputs.wind_shear_model =
      config.enable_wind_shear ? std::string(base::value_name(config.wind_shear_model)) : "none";
  inputs.muzzle_angle = config.angle * base::kRadiansPerDegree;
  inputs.target_distance = config.max_range;
  inputs.azimuth_angle = 0.0;
  // An unknown shot direction becomes azimuth 0.
  inputs.shot_azimuth = config.shot_direction ? *config.shot_direction * base::kRadiansPerDegree : 0.0;
  inputs.shooting_angle = config.shooting_angle * base::kRadiansPerDegree;
  inputs.cant_angle = config.cant * base::kRadiansPerDegree;
  inputs.target_height = 0.0;
  // Minus infinity lets the flight continue below ground level instead of ending at height 0.
  inputs.ground_threshold = config.ignore_ground_impact ? -INFINITY : 0.0;
  inputs.altitude = config.altitude;
  inputs.temperature = config.temperature;
  inputs.pressure = config.pressure;
  inputs.wind_speed = config.wind_speed;
  inputs.wind_angle = config.wind_direction * base::kRadiansPerDegree;
  inputs.twist_rate = twist_inches;
  inputs.sample_interval = config.sample_interval;
  inputs.twist_right = config.twist_right;
  inputs.use_rk4 = config.use_rk4;
  inputs.use_adaptive_rk45 = config.use_adaptive_rk45;
  inputs.enable_magnus = config.enable_magnus;
  inputs.enable_coriolis = config.enable_coriolis;
  inputs.enable_spin_drift = config.enable_spin_drift;
  inputs.enable_wind_shear = config.enable_wind_shear;
  inputs.sample_trajectory = config.sample_trajectory;
  inputs.enable_pitch_damping = config.enable_pitch_damping;
  inputs.enable_precession = config.enable_precession;
  inputs.enable_aerodynamic_jump = config.enable_aerodynamic_jump;
  return inputs;
}

// Returns 0, meaning "no estimate", when the twist is not positive (NaN included), when length or
// diameter is zero, or when the Miller formula gives nothing. SI inputs become calibers and
// inches: a 0.00782 m bullet 0.0315 m long is about 4.03 calibers, and a 10 in twist is 0.254 /
// 0.00782 ≈ 32.5 calibers.
double miller_stability_estimate(const engine::BallisticInputs& inputs, double station_temperature_c,
                                 double station_pressure_hpa) {
  if (!(inputs.twist_rate > 0.0)) return 0.0;
  if (inputs.bullet_length == 0.0 || inputs.bullet_diameter == 0.0) return 0.0;
  const double length_calibers = inputs.bullet_length / inputs.bullet_diameter;
  const double twist_calibers = inputs.twist_rate * base::kMetresPerInch / inputs.bullet_diameter;
  const double diameter_in = inputs.bullet_diameter / base::kMetresPerInch;
  const std::optional<double> factor = engine::stability::miller_stability(
      inputs.bullet_mass / base::kKgPerGrain, twist_calibers, diameter_in, length_calibers);
  if (!factor) return 0.0;
  // The base factor is scaled by a velocity correction taken at the muzzle speed in ft/s, then by
  // an atmosphere correction for the station temperature and pressure.
  return *factor *
         engine::stability::miller_velocity_correction_for_reports(inputs.muzzle_velocity * base::kFeetPerMetre) *
         engine::stability::miller_atmosphere_correction(station_temperature_c, station_pressure_hpa);
}

// Drift in inches is 1.25 × (stability + 1.2) × t^1.83, negated for a left twist and returned in
// metres. For example, stability 1.8 and t = 1 s give 3.75 in ≈ 0.095 m.
double spin_drift_estimate_m(double stability, double time_of_flight_s, bool twist_right,
                             bool enabled) {
  if (!enabled || !(stability > 0.0)) return 0.0;
  double inches = ((1.2 + stability) * 1.25) * std::pow(time_of_flight_s, 1.83);
  if (!twist_right) inches = -inches;
  return inches * base::kMetresPerInch;
}

// True only when the last point reached the cap and the range still fell short by more than 0.1%
// of max_range (at least 1e-6 m); for 1000 m, the flight must have stopped before 999 m.
bool stopped_by_time_cap(const engine::TrajectoryResult& result, double max_range_m) {
  if (result.points.empty() || !(result.points.back().time >= kTimeCapS)) return false;
  const double margin = std::fmax(std::fabs(max_range_m) * 0.001, 1e-06);
  return !(result.max_range >= max_range_m - margin);
}

base::Result<void, ProgramError> run_trajectory(const TrajectoryConfig& config) {
  // The twist is computed once, for both the solve and the estimates; twist_supplied records
  // whether it came from the config.
  const double twist = estimate_twist_inches(config);
  const engine::BallisticInputs inputs = trajectory_inputs_from_config(config, twist);
  const engine::WindConditions wind{config.wind_speed, config.wind_direction * base::kRadiansPerDegree,
                                     config.wind_vertical};
  const engine::AtmosphericConditions atmosphere{config.temperature, config.pressure,
                                                  config.humidity, config.altitude};
  // The solver takes a clone, so `inputs` stays available for the stability estimate after the
  // solve.
  auto solver = engine::TrajectorySolver::new_with_station_atmosphere_resolution(
      inputs.clone(), wind, atmosphere, config.station_conditions_resolved);
  solver.max_range = config.max_range;
  solver.time_step = config.time_step;

  // Segments are checked before anything is solved, and the solver only receives them when there
  // are any.
  if (!config.wind_segments.empty()) {
    if (auto checked = check_wind_segments(config); !checked) return checked;
    solver.set_wind_segments(config.wind_segments);
  }

  auto solved = solver.solve();
  // An engine failure ends the run before any output is written.
  if (!solved) return base::Err(engine_failure(solved.error()));
  const engine::TrajectoryResult& result = *solved;

  if (config.drag_table) warn_outside_drag_table(config, result);

  TrajectoryEstimates estimates;
  estimates.twist_inches = twist;
  estimates.twist_supplied = config.twist_rate.has_value();
  // Stability needs station temperature and pressure: values already resolved are used as they
  // stand, otherwise they are derived from the config values and the altitude.
  double station_temperature = config.temperature;
  double station_pressure = config.pressure;
  if (!config.station_conditions_resolved) {
    std::tie(station_temperature, station_pressure) =
        engine::atmosphere::resolve_station_conditions(config.temperature, config.pressure, config.altitude);
  }
  estimates.stability = miller_stability_estimate(inputs, station_temperature, station_pressure);
  estimates.spin_drift_m = spin_drift_estimate_m(estimates.stability, result.time_of_flight,
                                                 config.twist_right, config.enable_spin_drift);
  // The target speed is converted from the command's units to m/s for the mover columns.
  estimates.target_speed_mps = base::CommandUnits(config.units).speed_mps(config.target_speed);
  estimates.stopped_by_time_cap = stopped_by_time_cap(result, config.max_range);

  // JSON and PDF return their own results, while the CSV and table writers always succeed.
  switch (config.output) {
    case base::OutputFormat::Json:
      return write_trajectory_json(base::standard_output(), config, result, estimates);
    case base::OutputFormat::Csv:
      write_trajectory_csv(base::standard_output(), config, result, estimates);
      return {};
    case base::OutputFormat::Table:
      write_trajectory_table(base::standard_output(), config, result, estimates);
      return {};
    case base::OutputFormat::Pdf:
      return write_dope_card(config, result);
  }
  // Reached only by a format value outside the four cases, which ends without output.
  return {};
}

}  // namespace orvane::commands
