// The zero solve of the `trajectory` command: the launch angle at which the
// path crosses the line of sight at the zero distance, optionally under
// zero-day conditions (--zero-velocity, --zero-temperature, --zero-pressure,
// --zero-humidity, --zero-altitude, --zero-powder-temp) that differ from the
// shot's. The zero ignores latitude, twist, cant, shooting angle, the effect
// switches and the wind segments; it sees the constant wind.
//
// Station values that the user supplied (typed, or read from a CSV row) are
// used as they stand; only defaults are replaced by the standard atmosphere
// at the zero-day altitude.
#pragma once

#include "base/result.h"
#include "commands/command_handlers.h"
#include "commands/command_records.h"
#include "commands/trajectory/trajectory_run.h"
#include "engine/atmosphere.h"

namespace orvane::commands {

// The shot's station values before any standard-atmosphere substitution,
// with whether the user supplied them.
struct SuppliedStation {
  double temperature_c = engine::atmosphere::kStandardTemperatureC;
  bool temperature_supplied = false;
  double pressure_hpa = engine::atmosphere::kStandardPressureHpa;
  bool pressure_supplied = false;
};

// Temperature (°C) and pressure (hPa) a solve should use: supplied values as
// they stand, defaults resolved against the standard atmosphere.
std::pair<double, double> final_station_conditions(const SuppliedStation& station,
                                                   double altitude_m);

// The zero-day shot: input record, constant wind and final atmosphere (SI).
struct ZeroDayShot {
  engine::BallisticInputs inputs;
  engine::WindConditions wind;
  engine::AtmosphericConditions atmosphere;
  bool conditions_differ = false;  // a zero-day option other than powder temperature was given
};

// The shot's projectile, sight and powder (shot_projectile_inputs), with the
// zero-day options in place of what they name.
ZeroDayShot zero_day_shot(const Trajectory& args, base::UnitSystem units, const TrajectoryConfig& shot,
                          const SuppliedStation& station);

// The launch angle in degrees, or the engine's error when no zero exists.
base::Result<double, ProgramError> auto_zero_angle_deg(const Trajectory& args, base::UnitSystem units,
                                                 double zero_distance, const TrajectoryConfig& shot,
                                                 const SuppliedStation& station);

}  // namespace orvane::commands
