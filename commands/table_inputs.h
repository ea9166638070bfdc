// The shared input rule of the profile-backed table commands: mpbr,
// come-ups, lead, wind-card, stability and range-table.
//
// In this order, the first failure ending the command before anything is
// printed on standard output:
//   1. --temperature and 2. --pressure: checked, or the unit system's
//      default (an error text for the program's entry);
//   3. --profile: the saved profile, loaded in the command line's units
//      (the store refuses a name that could reach outside it; a profile
//      that cannot be loaded stops the command with "Error: {reason}");
//   4. the demanded values, in the order velocity, BC, mass, diameter
//      (stability: mass, diameter): the command line's, else the profile's,
//      else "Error: --velocity is required (or use --profile)" and its
//      siblings, only the first missing one;
//   5. the sight height: the command line's, else the profile's, else
//      2.0 in or 50.0 mm;
//   6. the drag model: the profile's when one is loaded and --velocity is
//      absent, else --drag-model;
//   7. stability only: the velocity is --velocity, else 2700 ft/s or
//      823 m/s, never the profile's.
// Come-ups and lead then take the profile's BC bands and drag curve, when
// present (add_profile_drag_curve_and_bands; lead parses its own
// --powder-temp-curve first): "Error: saved profile's drag curve is
// invalid: {reason}" ends the command.
// An option counts as given exactly when it is on the command line; the
// profile's atmosphere, zero, wind and twist are never read. Every value
// stays in the command line's units.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "analysis/table_shot.h"
#include "base/value_enums.h"
#include "commands/command_handlers.h"
#include "engine/cli_api.h"
#include "engine/drag.h"
#include "profiles/profile_data.h"

namespace orvane::commands {

inline constexpr double kStabilityDefaultVelocityFps = 2700.0;
inline constexpr double kStabilityDefaultVelocityMps = 823.0;

// Which of the rule's steps a command takes.
enum class TableCommand { Mpbr, ComeUps, Lead, WindCard, RangeTable, Stability };

// The command-line values the rule reads; a command without an option
// leaves it empty.
struct TableInputOptions {
  std::optional<std::string> profile;
  std::optional<double> velocity;
  std::optional<double> bc;
  std::optional<double> mass;
  std::optional<double> diameter;
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  base::DragModelArg drag_model = base::DragModelArg::G1;
};

// The resolved inputs, in the command line's units.
struct TableInputs {
  double temperature = 0.0;
  double pressure = 0.0;
  std::optional<profiles::ProfileData> profile;
  double velocity = 0.0;
  double bc = 0.0;  // 0 for stability, which has none
  double mass = 0.0;
  double diameter = 0.0;
  double sight_height = 0.0;  // 0 for stability
  base::DragModelArg drag_model = base::DragModelArg::G1;
  std::optional<std::vector<engine::BcSegment>> bc_segments;  // come-ups and lead, see below
  std::optional<engine::DragTable> drag_table;                // come-ups and lead, see below

  // The projectile, sight and station of the shot, with the command's own
  // humidity and altitude.
  analysis::TableShotInputs shot(double humidity, double altitude) const {
    return {velocity, bc, mass, diameter, sight_height, temperature, pressure, humidity, altitude};
  }
};

// The rule's values, or why the command stops (its own message, or an
// error for the program's entry).
base::Result<TableInputs, ProgramError> resolve_table_inputs(TableCommand command,
                                                       const TableInputOptions& options,
                                                       base::UnitSystem units);

// Adds the loaded profile's BC bands and drag curve, when it has them, or
// gives the stop for a curve the engine refuses.
base::Result<void, ProgramError> add_profile_drag_curve_and_bands(TableInputs& inputs);

// The ranges of --start, --end and --step (sweep_ranges of
// analysis/range_sweep.h); the warning of a sweep cut short goes to
// standard error at once, an infinite bound stops the command.
base::Result<std::vector<double>, ProgramError> table_ranges(double start, double end, double step);

// The options of a command record that has them all.
template <class Record>
TableInputOptions table_input_options(const Record& record) {
  TableInputOptions options;
  options.profile = record.profile;
  options.velocity = record.velocity;
  options.mass = record.mass;
  options.diameter = record.diameter;
  options.temperature = record.temperature;
  options.pressure = record.pressure;
  if constexpr (requires { record.bc; }) options.bc = record.bc;
  if constexpr (requires { record.sight_height; }) options.sight_height = record.sight_height;
  if constexpr (requires { record.drag_model; }) options.drag_model = record.drag_model;
  return options;
}

}  // namespace orvane::commands
