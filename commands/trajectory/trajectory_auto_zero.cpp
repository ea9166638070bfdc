#include "base/std_streams.h"
#include "base/unit_factors.h"
#include "commands/trajectory/trajectory_auto_zero.h"


#include "commands/dispatch_messages.h"
#include "engine/atmosphere.h"

namespace orvane::cli {
namespace {


double fahrenheit_to_celsius(double f) { return (f - 32.0) * 5.0 / 9.0; }

}  // namespace

std::pair<double, double> final_station_conditions(const SuppliedStation& station,
                                                   double altitude_m) {
  auto [temperature, pressure] = atmosphere::resolve_station_conditions(
      station.temperature_c, station.pressure_hpa, altitude_m);
  if (station.temperature_supplied) temperature = station.temperature_c;
  if (station.pressure_supplied) pressure = station.pressure_hpa;
  return {temperature, pressure};
}

ZeroDayShot zero_day_shot(const Trajectory& args, UnitSystem units, const TrajectoryConfig& shot,
                          const SuppliedStation& station) {
  const bool imperial = units == UnitSystem::Imperial;
  ZeroDayShot zero;
  zero.conditions_differ = args.zero_velocity || args.zero_temperature || args.zero_pressure ||
                           args.zero_humidity || args.zero_altitude;

  const double velocity =
      args.zero_velocity ? (imperial ? *args.zero_velocity * 0.3048 : *args.zero_velocity)
                         : shot.velocity;
  SuppliedStation zero_station = station;
  if (args.zero_temperature) {
    zero_station.temperature_c =
        imperial ? fahrenheit_to_celsius(*args.zero_temperature) : *args.zero_temperature;
    zero_station.temperature_supplied = true;
  }
  if (args.zero_pressure) {
    zero_station.pressure_hpa = imperial ? *args.zero_pressure * 33.8639 : *args.zero_pressure;
    zero_station.pressure_supplied = true;
  }
  const double humidity = args.zero_humidity ? *args.zero_humidity : shot.humidity;
  const double altitude =
      args.zero_altitude ? (imperial ? *args.zero_altitude * 0.3048 : *args.zero_altitude)
                         : shot.altitude;
  const auto [temperature, pressure] = final_station_conditions(zero_station, altitude);

  BallisticInputs& inputs = zero.inputs;
  inputs.bc_value = shot.bc;
  inputs.bullet_mass = shot.mass;
  inputs.muzzle_velocity = velocity;
  inputs.bullet_diameter = shot.diameter;
  inputs.bullet_length = shot.bullet_length;
  inputs.sight_height = shot.sight_height;
  inputs.muzzle_height = shot.bore_height;
  inputs.ground_threshold = 0.0;
  inputs.altitude = altitude;
  inputs.temperature = temperature;
  inputs.pressure = pressure;
  inputs.humidity = humidity;
  inputs.caliber_inches = shot.diameter / kMetresPerInch;
  inputs.weight_grains = shot.mass / kKgPerGrain;

  // Powder models: the linear one only without a zero-day velocity, the
  // measured curve likewise.
  const bool linear_model = shot.use_powder_sensitivity && !args.zero_velocity;
  inputs.use_powder_sensitivity = linear_model;
  inputs.powder_temp_sensitivity =
      !linear_model ? 0.0
      : imperial    ? shot.powder_temp_sensitivity * 0.3048 / 0.5555555555555556
                    : shot.powder_temp_sensitivity;
  inputs.powder_reference_temp =
      imperial ? fahrenheit_to_celsius(shot.powder_reference_temp) : shot.powder_reference_temp;
  if (args.zero_powder_temp) {
    inputs.powder_temp =
        imperial ? fahrenheit_to_celsius(*args.zero_powder_temp) : *args.zero_powder_temp;
  } else if (!args.zero_temperature) {
    inputs.powder_temp = shot.powder_temp;
  }
  if (!args.zero_velocity) inputs.powder_temp_curve = shot.powder_temp_curve;

  inputs.bc_segments = shot.bc_segments;
  if (shot.drag_table) inputs.custom_drag_table = shot.drag_table->clone();
  inputs.use_bc_segments = shot.use_bc_segments;
  inputs.use_cluster_bc = shot.use_cluster_bc;
  inputs.drag_model = shot.drag_model == DragModelArg::G7 ? DragModel::G7 : DragModel::G1;

  zero.wind = WindConditions{shot.wind_speed, shot.wind_direction * kRadiansPerDegree,
                             shot.wind_vertical};
  zero.atmosphere = AtmosphericConditions{temperature, pressure, humidity, altitude};
  return zero;
}

Result<double, ProgramError> auto_zero_angle_deg(const Trajectory& args, UnitSystem units,
                                                 double zero_distance, const TrajectoryConfig& shot,
                                                 const SuppliedStation& station) {
  const double zero_distance_m =
      units == UnitSystem::Imperial ? zero_distance * 0.9144 : zero_distance;
  ZeroDayShot zero = zero_day_shot(args, units, shot, station);
  if (zero.conditions_differ) {
    standard_error() << "Solving zero angle under supplied zero-day conditions (velocity/atmosphere may "
                 "differ from the shot-day trajectory).\n";
  }
  // The atmosphere is final already (supplied values kept, defaults
  // resolved), so the solver must not substitute it again.
  auto solver = TrajectorySolver::new_with_station_atmosphere_resolution(
      std::move(zero.inputs), zero.wind, zero.atmosphere, true);
  auto angle = solver.calculate_and_set_zero_angle(zero_distance_m,
                                                   shot.bore_height + shot.sight_height);
  if (!angle) return Err(engine_failure(angle.error()));
  return *angle * kDegreesPerRadian;
}

}  // namespace orvane::cli
