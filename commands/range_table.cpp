/*
 * Builds the range table. run_range_table resolves the inputs, zeroes the rifle in calm air, then
 * solves a calm and a windy copy of the same shot with that zero and samples both at every swept
 * range. It fills one RangeRow for each range the calm path reaches, takes wind values only from
 * the wind path, and keeps a flag for each path that fell short. A RangeReport bundles the rows
 * with the arguments and units; print_report renders it as text, CSV or JSON, and any end notes
 * follow on standard error.
 */
#include "commands/range_table.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/sampled_trajectory.h"
#include "analysis/table_shot.h"
#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unit_factors.h"
#include "commands/dispatch_messages.h"
#include "commands/report_text.h"
#include "commands/table_inputs.h"

namespace orvane::commands {
namespace {

// Each width covers one cell between bars: table_cell's width plus the trailing space. The range
// column is 6 + 1 = 7 and the drop column 8 + 1 = 9.
constexpr std::array<std::size_t, 8> kColumnWidths = {7, 9, 9, 9, 9, 9, 9, 7};

// The range is in the command's distance unit, the angles in the chosen adjustment unit, and
// velocity and energy in the command's units.
struct RangeRow {
  double range = 0.0;  // as swept
  double drop = 0.0;   // in or mm
  double drop_angle = 0.0;
  std::optional<double> wind_drift;  // in or mm; none where the wind path does not reach
  std::optional<double> wind_angle;
  double velocity = 0.0;
  double energy = 0.0;
  double time_s = 0.0;
};

struct RangeReport {
  // This is a reference to the command's arguments, so the report must not outlive
  // run_range_table, which owns them.
  const RangeTable& args;
  base::CommandUnits units;
  std::vector<RangeRow> rows;

  // Converts metres to the length columns: 0.0254 m reads 1 in when imperial and 25.4 mm when
  // metric.
  double length(double metres) const {
    return units.imperial ? metres / base::kMetresPerInch : metres * base::kMillimetresPerMetre;
  }
  std::string length_label() const { return units.imperial ? "in" : "mm"; }
};

std::string range_table_text(const RangeReport& r) {
  const base::CommandUnits& u = r.units;
  const std::string adjustment(base::adjustment_label(r.args.adjustment_unit));
  // Each unit label is padded to the width its heading cell leaves, which keeps the second heading
  // line in step with the rules for labels no wider than that.
  const std::string length = base::pad_left(r.length_label(), 2);
  std::string text = "\nRange Table (zero: " + base::format_fixed(r.args.zero_distance, 0) + " " +
                     std::string(u.distance_label()) + ", " + base::format_fixed(r.args.wind_speed, 0) +
                     " " + std::string(u.speed_label()) + " crosswind)\n";
  text += box_rule(kTopRule, kColumnWidths);
  text += "│Range  │Drop     │Drop     │Wind     │Wind     │Vel      │Energy   │ToF    │\n";
  text += "│(" + base::pad_left(u.distance_label(), 2) + ")   │(" + length + ")     │(" +
          base::pad_left(adjustment, 3) + ")    │(" + length + ")     │(" + base::pad_left(adjustment, 3) +
          ")    │(" + base::pad_left(u.velocity_label(), 3) + ")    │(" + base::pad_left(u.energy_label(), 4) +
          ")   │(s)    │\n";
  text += box_rule(kMiddleRule, kColumnWidths);
  for (const RangeRow& row : r.rows) {
    // table_cell prints a missing wind value as "-" and drops the sign of any value that rounds to
    // zero.
    text += "│" + table_cell(row.range, 6, 0) + " │" + table_cell(row.drop, 8, 1) + " │" +
            table_cell(row.drop_angle, 8, 3) + " │" + table_cell(row.wind_drift, 8, 1) + " │" +
            table_cell(row.wind_angle, 8, 2) + " │" + table_cell(row.velocity, 8, 0) + " │" +
            table_cell(row.energy, 8, 0) + " │" + table_cell(row.time_s, 6, 2) + " │\n";
  }
  text += box_rule(kBottomRule, kColumnWidths);
  return text;
}

std::string range_table_csv(const RangeReport& r) {
  const base::CommandUnits& u = r.units;
  const std::string adjustment(base::adjustment_label_lower(r.args.adjustment_unit));
  const std::string length = r.length_label();
  std::string text = "range_" + std::string(u.distance_label()) + ",drop_" + length + ",drop_" +
                     adjustment + ",wind_" + length + ",wind_" + adjustment + ",velocity_" +
                     std::string(u.velocity_label()) + ",energy_" + std::string(u.energy_label()) +
                     ",tof_s\n";
  for (const RangeRow& row : r.rows) {
    // A missing wind value leaves an empty field between its commas, so every row keeps eight
    // fields.
    text += table_number(row.range, 0) + "," + table_number(row.drop, 1) + "," +
            table_number(row.drop_angle, 3) + "," + table_csv_field(row.wind_drift, 1) + "," +
            table_csv_field(row.wind_angle, 2) + "," + table_number(row.velocity, 0) + "," +
            table_number(row.energy, 0) + "," + table_number(row.time_s, 2) + "\n";
  }
  return text;
}

std::string range_table_json(const RangeReport& r) {
  const base::CommandUnits& u = r.units;
  nlohmann::json data = nlohmann::json::array();
  for (const RangeRow& row : r.rows) {
    // Unlike the table and CSV, the JSON holds each value unrounded, with no sign stripping.
    // nlohmann::json objects keep their keys sorted, so the insertion order here does not matter.
    nlohmann::json object;
    object["drop"] = row.drop;
    object["drop_adj"] = row.drop_angle;
    object["energy"] = row.energy;
    object["range"] = row.range;
    object["time"] = row.time_s;
    object["velocity"] = row.velocity;
    object["wind_adj"] = row.wind_angle ? nlohmann::json(*row.wind_angle) : nlohmann::json();
    object["wind_drift"] = row.wind_drift ? nlohmann::json(*row.wind_drift) : nlohmann::json();
    data.push_back(std::move(object));
  }
  nlohmann::json json;
  json["adjustment_unit"] = std::string(base::adjustment_label(r.args.adjustment_unit));
  json["data"] = std::move(data);
  json["distance_unit"] = std::string(u.distance_label());
  json["drop_unit"] = r.length_label();
  json["energy_unit"] = std::string(u.energy_label());
  json["velocity_unit"] = std::string(u.velocity_label());
  json["wind_direction"] = r.args.wind_direction;
  json["wind_speed"] = r.args.wind_speed;
  json["zero_distance"] = r.args.zero_distance;
  return base::json_io::write_pretty(json) + "\n";
}

}  // namespace

CommandOutcome run_range_table(RangeTable&& args, base::UnitSystem system) {
  auto resolved = resolve_table_inputs(TableCommand::RangeTable, table_input_options(args), system);
  if (!resolved) return base::Err(std::move(resolved).error());
  const TableInputs& in = *resolved;
  auto ranges = table_ranges(args.start, args.end, args.step);
  if (!ranges) return base::Err(std::move(ranges).error());
  const base::CommandUnits units(system);

  // The zero is solved in calm air on the shot as sampled_shot_in_si built it, before its span and
  // sample interval are changed below, so the wind never shifts the zero.
  analysis::SampledShot calm = analysis::sampled_shot_in_si(in.shot(args.humidity, args.altitude), system);
  auto zero = analysis::line_of_sight_zero_angle(in.drag_model, std::nullopt, std::nullopt, calm,
                                       units.distance_m(args.zero_distance));
  if (!zero) return base::Err(engine_failure(zero.error()));
  calm.distance_m = analysis::kTableSolveSpanFactor * units.distance_m(args.end);
  calm.sample_interval_m = units.distance_m(args.step);
  // windy is a copy of calm, so the two solves differ only in wind speed and direction and share
  // the zero angle.
  analysis::SampledShot windy = calm;
  windy.wind_speed_mps = units.speed_mps(args.wind_speed);
  windy.wind_direction_deg = args.wind_direction;
  const std::vector<double> ranges_m = analysis::ranges_in_m(*ranges, units);
  auto wind_path =
      analysis::run_trajectory_at_ranges(in.drag_model, std::nullopt, std::nullopt, windy, *zero, ranges_m);
  if (!wind_path) return base::Err(engine_failure(wind_path.error()));
  auto calm_path =
      analysis::run_trajectory_at_ranges(in.drag_model, std::nullopt, std::nullopt, calm, *zero, ranges_m);
  if (!calm_path) return base::Err(engine_failure(calm_path.error()));

  const double per_radian_factor = base::per_radian(args.adjustment_unit);
  RangeReport report{args, units, {}};
  bool rows_past_end = false;
  bool drift_past_wind_end = false;
  for (std::size_t i = 0; i < ranges->size(); ++i) {
    // Drop, velocity, energy and time are those of calm air and the drift
    // that of the wind, each at R itself: the wind path ending first (at
    // the ground, say) empties only the two wind columns.
    const std::optional<engine::TrajectorySample>& sample = calm_path->at_range[i];
    if (!sample) {
      // A negative swept range is dropped without a note. Only a range at or past the muzzle that
      // the calm path misses raises one.
      rows_past_end = rows_past_end || ranges_m[i] >= 0.0;  // not before the muzzle
      continue;
    }
    const std::optional<engine::TrajectorySample>& wind_sample = wind_path->at_range[i];
    RangeRow row;
    row.range = (*ranges)[i];
    // Below kSmallestAngledRange both angles are 0 instead of a division by a near-zero range.
    const bool angled = row.range >= analysis::kSmallestAngledRange;
    auto angle_of = [&](double metres) {
      // The metres are converted to the command's distance unit so that dividing by the range
      // gives a small angle in radians. For example, 0.5 m at 100 yd is about 0.547 / 100 =
      // 0.00547 rad, or 5.47 with a factor of 1000 per radian.
      return angled ? units.distance_from_m(metres) / row.range * per_radian_factor : 0.0;
    };
    row.drop = report.length(sample->drop_m);
    row.drop_angle = angle_of(sample->drop_m);
    if (wind_sample) {
      row.wind_drift = report.length(wind_sample->wind_drift_m);
      row.wind_angle = angle_of(wind_sample->wind_drift_m);
    } else {
      // The row is kept with both wind values empty; a single note covers all such rows.
      drift_past_wind_end = true;
    }
    row.velocity = units.velocity_from_mps(sample->velocity_mps);
    row.energy = units.energy_from_j(sample->energy_j);
    row.time_s = sample->time_s;
    report.rows.push_back(row);
  }

  // Only the lambda for the chosen form is called, so only that rendering is built.
  print_report(
      args.output, [&] { return range_table_json(report); }, [&] { return range_table_csv(report); },
      [&] { return range_table_text(report); });
  // Each note is written at most once, after the whole report.
  if (rows_past_end) {
    base::standard_error() << path_end_note("the trajectory", calm_path->end, units,
                                      "rows beyond it are left out");
  }
  if (drift_past_wind_end) {
    base::standard_error() << path_end_note("the trajectory in the wind", wind_path->end, units,
                                      "its wind drift beyond it is left out");
  }
  return 0;
}

}  // namespace orvane::commands
