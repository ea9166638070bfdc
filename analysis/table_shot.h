// What the zeroed table commands (point-blank range, come-ups, range table,
// wind card) share around the sampled solve: the shot's values converted
// from the command line's units to SI and the zero angle that puts the path
// on the line of sight at the zero distance.
//
// The tables read every row at its own range (run_trajectory_at_ranges). A
// row the path does not reach is not filled from another range: the table
// leaves it (or the one value) out and the command says on standard error
// where the path ended and why (commands/report_text.h).
//
// The zeroing record is the engine's default record with only the
// projectile, sight and drag model replaced (and the velocity BC bands and
// custom drag curve when a saved profile supplies them); it is solved in
// calm air in the shot's station atmosphere, with the sight height as the
// target height.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/sampled_trajectory.h"
#include "base/command_units.h"
#include "base/result.h"
#include "base/value_enums.h"
#include "engine/cli_api.h"

namespace orvane::analysis {

inline constexpr double kTableSolveSpanFactor = 1.1;  // solve 10 % past the end of the sweep
inline constexpr double kSmallestAngledRange = 1.0;  // yd or m: nearer ranges hold 0

// A table command's projectile, sight and station in command-line units
// (ft/s or m/s, grains or grams, inches or mm, °F or °C, inHg or hPa,
// percent, feet or metres).
struct TableShotInputs {
  double velocity = 0.0;
  double bc = 0.0;
  double mass = 0.0;
  double diameter = 0.0;
  double sight_height = 0.0;
  double temperature = 0.0;
  double pressure = 0.0;
  double humidity = 0.0;
  double altitude = 0.0;
};

// The same shot in SI, calm, with no distance or sample interval yet.
SampledShot sampled_shot_in_si(const TableShotInputs& inputs, base::UnitSystem units);

// The launch angle (rad) at which the path crosses the line of sight at
// `zero_distance_m`, or the engine's error.
base::Result<double, engine::OrvaneError> line_of_sight_zero_angle(
    base::DragModelArg drag_model, const std::optional<std::vector<engine::BcSegment>>& bc_segments,
    const std::optional<engine::DragTable>& drag_table, const SampledShot& shot, double zero_distance_m);

// Swept ranges (yd or m) in metres.
std::vector<double> ranges_in_m(const std::vector<double>& ranges, const base::CommandUnits& units);

}  // namespace orvane::analysis
