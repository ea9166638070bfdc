/*
 * Builds the zero-day version of a shot and solves the launch angle that zeroes it. zero_day_shot
 * copies the shot's station values, puts each zero-day option in place of what it names, settles
 * the final temperature and pressure through final_station_conditions, and fills the engine input
 * record, the constant wind and the atmosphere. auto_zero_angle_deg gives that record to a solver
 * told not to resolve the atmosphere again, and turns the solved angle from radians into degrees.
 */
#include "commands/trajectory/trajectory_auto_zero.h"

#include "base/command_units.h"
#include "base/std_streams.h"
#include "base/unit_factors.h"
#include "commands/dispatch_messages.h"
#include "engine/atmosphere.h"

namespace orvane::commands {

std::pair<double, double> final_station_conditions(const SuppliedStation& station,
                                                   double altitude_m) {
  // The standard-atmosphere values at this altitude are computed first; the two lines below then
  // put back each value the user supplied, so only defaults keep the resolved figures.
  auto [temperature, pressure] = engine::atmosphere::resolve_station_conditions(
      station.temperature_c, station.pressure_hpa, altitude_m);
  if (station.temperature_supplied) temperature = station.temperature_c;
  if (station.pressure_supplied) pressure = station.pressure_hpa;
  return {temperature, pressure};
}

ZeroDayShot zero_day_shot(const Trajectory& args, base::UnitSystem units, const TrajectoryConfig& shot,
                          const SuppliedStation& station) {
  const base::CommandUnits u(units);
  ZeroDayShot zero;
  // Powder temperature is left out, so --zero-powder-temp on its own solves without the notice
  // printed below.
  zero.conditions_differ = args.zero_velocity || args.zero_temperature || args.zero_pressure ||
                           args.zero_humidity || args.zero_altitude;

  // A copy, so the shot's own station is untouched; marking a zero-day value as supplied keeps
  // final_station_conditions from replacing it.
  SuppliedStation zero_station = station;
  if (args.zero_temperature) {
    zero_station.temperature_c = u.temperature_c(*args.zero_temperature);
    zero_station.temperature_supplied = true;
  }
  if (args.zero_pressure) {
    zero_station.pressure_hpa = u.pressure_hpa(*args.zero_pressure);
    zero_station.pressure_supplied = true;
  }
  const double humidity = args.zero_humidity ? *args.zero_humidity : shot.humidity;
  // The zero-day altitude drives both the station resolution below and the atmosphere record.
  const double altitude = args.zero_altitude ? u.altitude_m(*args.zero_altitude) : shot.altitude;
  const auto [temperature, pressure] = final_station_conditions(zero_station, altitude);

  engine::BallisticInputs& inputs = zero.inputs;
  inputs = shot_projectile_inputs(shot);
  if (args.zero_velocity) inputs.muzzle_velocity = u.velocity_mps(*args.zero_velocity);
  inputs.ground_threshold = 0.0;
  inputs.altitude = altitude;
  inputs.temperature = temperature;
  inputs.pressure = pressure;
  inputs.humidity = humidity;

  // A zero-day velocity was measured on that day: neither powder model
  // applies to it.
  if (args.zero_velocity) {
    inputs.use_powder_sensitivity = false;
    inputs.powder_temp_sensitivity = 0.0;
    inputs.powder_temp_curve.reset();
  }
  // Without a zero-day powder temperature, a zero-day air temperature reads
  // the powder curve at that temperature instead of the shot's powder.
  if (args.zero_powder_temp) {
    inputs.powder_temp = u.temperature_c(*args.zero_powder_temp);
  } else if (args.zero_temperature) {
    inputs.powder_temp.reset();
  }

  // Wind direction arrives in degrees and is stored in radians, e.g. 90° becomes about 1.571.
  zero.wind = engine::WindConditions{shot.wind_speed, shot.wind_direction * base::kRadiansPerDegree,
                             shot.wind_vertical};
  zero.atmosphere = engine::AtmosphericConditions{temperature, pressure, humidity, altitude};
  return zero;
}

base::Result<double, ProgramError> auto_zero_angle_deg(const Trajectory& args, base::UnitSystem units,
                                                 double zero_distance, const TrajectoryConfig& shot,
                                                 const SuppliedStation& station) {
  const double zero_distance_m = base::CommandUnits(units).distance_m(zero_distance);
  ZeroDayShot zero = zero_day_shot(args, units, shot, station);
  if (zero.conditions_differ) {
    base::standard_error() << "Solving zero angle under supplied zero-day conditions (velocity/atmosphere may "
                 "differ from the shot-day trajectory).\n";
  }
  // The atmosphere is final already (supplied values kept, defaults
  // resolved), so the solver must not substitute it again.
  auto solver = engine::TrajectorySolver::new_with_station_atmosphere_resolution(
      std::move(zero.inputs), zero.wind, zero.atmosphere, true);
  // Bore and sight heights are summed into the single height the solver takes.
  auto angle = solver.calculate_and_set_zero_angle(zero_distance_m,
                                                   shot.bore_height + shot.sight_height);
  // A failed solve returns the engine's error, converted by engine_failure, and no angle.
  if (!angle) return base::Err(engine_failure(angle.error()));
  // Radians to degrees, e.g. 0.001 rad gives about 0.0573°.
  return *angle * base::kDegreesPerRadian;
}

}  // namespace orvane::commands
