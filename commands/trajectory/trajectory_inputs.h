// Where each input of the `trajectory` command comes from.
//
// Sources, in falling priority: the command line, a CSV profile row
// (--profile/--profile-row), a CSV location row (--location/--site), a saved
// profile (--saved-profile), a built-in default; each input has its own
// subset of them. An option typed on the command line always wins, whatever
// its value (typing the default value counts as typing it); an option that
// was not typed falls back to the rows, the saved profile and the default.
// The resolved values stay in the command line's units.
//
// Failures that stop the command: a saved profile that cannot be loaded, a
// missing mass or diameter (the command's own messages), an out-of-range
// --temperature or --pressure and a bad --powder-temp-curve (error texts).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/value_enums.h"
#include "commands/command_handlers.h"
#include "commands/command_records.h"
#include "engine/cli_api.h"
#include "profiles/csv_rows.h"
#include "profiles/profile_store.h"

namespace orvane::commands {

struct TrajectorySources {
  profiles::CsvRow profile_row;   // empty when not asked for or not loaded
  profiles::CsvRow location_row;  // likewise
  std::optional<profiles::ProfileData> saved_profile;
};

// Loads the rows and the saved profile, writing one line each to standard
// error. A saved profile that cannot be loaded stops the command.
base::Result<TrajectorySources, ProgramError> load_trajectory_sources(const Trajectory& args,
                                                               base::UnitSystem units);

// The scalar inputs, in command-line units.
struct ResolvedTrajectoryInputs {
  double velocity = 0.0;  // before the adjustment
  double velocity_adjustment = 0.0;
  double bc = 0.5;  // before the adjustment
  double bc_adjustment = 1.0;
  double mass = 0.0;
  double diameter = 0.0;
  double wind_speed = 0.0;
  double wind_direction = 0.0;
  double temperature = 0.0;
  bool temperature_supplied = false;  // typed or read from a CSV row
  double pressure = 0.0;
  bool pressure_supplied = false;
  double humidity = 50.0;
  double altitude = 0.0;
  std::optional<double> zero_distance;
  base::DragModelArg drag_model = base::DragModelArg::G1;
  bool use_bc_segments = false;
  bool twist_right = true;
  double shooting_angle = 0.0;
  std::optional<double> bullet_length;
  std::optional<double> sight_height;
  std::optional<double> twist_rate_inches;
  std::optional<double> powder_temp_c;
  double powder_reference_temp = 70.0;  // °F or °C
  double powder_temp_sensitivity = 1.0;  // ft/s per °F or m/s per °C
  std::optional<std::vector<engine::PowderCurvePoint>> powder_temp_curve;
};

base::Result<ResolvedTrajectoryInputs, ProgramError> resolve_trajectory_inputs(
    const Trajectory& args, const TrajectorySources& sources, base::UnitSystem units);

// The number of the first listed column that is present and reads as a
// number, or nothing.
std::optional<double> csv_number(const profiles::CsvRow& row, std::initializer_list<std::string_view> names);

// The same number with the listed column that held it.
struct CsvNumber {
  std::string_view column;
  double value = 0.0;
};
std::optional<CsvNumber> csv_number_with_column(const profiles::CsvRow& row,
                                                std::initializer_list<std::string_view> names);

// --powder-temp-curve, refusing points whose temperature or velocity is not
// a finite number (with the parser's own messages for a bad number).
base::Result<std::vector<engine::PowderCurvePoint>> parse_finite_powder_temp_curve(std::string_view text,
                                                                     base::UnitSystem units);

}  // namespace orvane::commands
