/*
 * Runs the come-ups command. It resolves the table inputs and the profile's drag curve and bands,
 * zeroes the line of sight in calm air, then solves one trajectory in the given wind and reads it
 * at each swept range. The rows go into a ComeUpReport that the text, CSV and JSON formatters
 * read, and print_report builds only the format args.output asks for. Any error before printing is
 * returned as it stands; the note about ranges past the trajectory's end is written after the
 * output.
 */
#include "commands/come_ups.h"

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
#include "commands/dispatch_messages.h"
#include "commands/report_text.h"
#include "commands/table_inputs.h"

namespace orvane::commands {
namespace {

// Six columns of ten characters: each cell is nine characters of number plus a separator.
constexpr std::size_t kColumns = 6;
constexpr std::size_t kColumnWidth = 10;
// The first row has no previous row, so the table shows a dash. CSV and JSON still carry its
// come_up, which equals its drop.
constexpr std::string_view kFirstComeUpCell = "    —     ";

// Values are already in the display units and the chosen adjustment unit.
struct ComeUpRow {
  double range = 0.0;  // as swept
  double drop = 0.0;   // MIL or MOA
  double come_up = 0.0;
  double velocity = 0.0;
  double energy = 0.0;
  double time_s = 0.0;
};

// Holds a reference to the command record, so it must not outlive args; rows are in sweep order,
// with missing ranges skipped.
struct ComeUpReport {
  const ComeUps& args;
  base::CommandUnits units;
  std::vector<ComeUpRow> rows;
};

std::string come_ups_text(const ComeUpReport& r) {
  const base::CommandUnits& u = r.units;
  const std::string adjustment(base::adjustment_label(r.args.adjustment_unit));
  std::string text = "\nCome-Up Table (zero: " + base::format_fixed(r.args.zero_distance, 0) + " " +
                     std::string(u.distance_label()) + ", " + adjustment + ")\n";
  text += box_rule(kTopRule, kColumns, kColumnWidth);
  text += "│Range (" + base::pad_left(u.distance_label(), 2) + ")|Drop (" + base::pad_left(adjustment, 3) +
          ")|Come-Up   │ Vel (" + base::pad_left(u.velocity_label(), 3) + ")│Energy    │ Time (s) │\n";
  text += box_rule(kMiddleRule, kColumns, kColumnWidth);
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const ComeUpRow& row = r.rows[i];
    text += "│" + table_cell(row.range, 9, 0) + " │" + table_cell(row.drop, 9, 3) + " │";
    text += i == 0 ? std::string(kFirstComeUpCell) : table_cell(row.come_up, 9, 3) + " ";
    text += "│" + table_cell(row.velocity, 9, 0) + " │" + table_cell(row.energy, 9, 0) + " │" +
            table_cell(row.time_s, 9, 3) + " │\n";
  }
  text += box_rule(kBottomRule, kColumns, kColumnWidth);
  return text;
}

std::string come_ups_csv(const ComeUpReport& r) {
  const base::CommandUnits& u = r.units;
  const std::string adjustment(base::adjustment_label_lower(r.args.adjustment_unit));
  std::string text = "range_" + std::string(u.distance_label()) + ",drop_" + adjustment +
                     ",come_up_" + adjustment + ",velocity_" + std::string(u.velocity_label()) +
                     ",energy_" + std::string(u.energy_label()) + ",time_s\n";
  for (const ComeUpRow& row : r.rows) {
    text += table_number(row.range, 0) + "," + table_number(row.drop, 3) + "," +
            table_number(row.come_up, 3) + "," + table_number(row.velocity, 0) + "," +
            table_number(row.energy, 0) + "," + table_number(row.time_s, 3) + "\n";
  }
  return text;
}

// nlohmann::json objects keep their keys sorted, so the output is in byte order whatever the
// insertion order.
std::string come_ups_json(const ComeUpReport& r) {
  const base::CommandUnits& u = r.units;
  nlohmann::json data = nlohmann::json::array();
  for (const ComeUpRow& row : r.rows) {
    nlohmann::json object;
    object["come_up"] = row.come_up;
    object["drop"] = row.drop;
    object["energy"] = row.energy;
    object["range"] = row.range;
    object["time"] = row.time_s;
    object["velocity"] = row.velocity;
    data.push_back(std::move(object));
  }
  nlohmann::json json;
  json["adjustment_unit"] = std::string(base::adjustment_label(r.args.adjustment_unit));
  json["data"] = std::move(data);
  json["distance_unit"] = std::string(u.distance_label());
  json["energy_unit"] = std::string(u.energy_label());
  json["velocity_unit"] = std::string(u.velocity_label());
  json["zero_distance"] = r.args.zero_distance;
  return base::json_io::write_pretty(json) + "\n";
}

}  // namespace

CommandOutcome run_come_ups(ComeUps&& args, base::UnitSystem system) {
  auto resolved = resolve_table_inputs(TableCommand::ComeUps, table_input_options(args), system);
  if (!resolved) return base::Err(std::move(resolved).error());
  TableInputs& in = *resolved;
  if (auto added = add_profile_drag_curve_and_bands(in); !added) return base::Err(std::move(added).error());
  auto ranges = table_ranges(args.start, args.end, args.step);
  if (!ranges) return base::Err(std::move(ranges).error());
  const base::CommandUnits units(system);

  // The zero is solved before the wind is set, so it is taken in calm air; setting the wind first
  // would zero in the wind.
  analysis::SampledShot shot = analysis::sampled_shot_in_si(in.shot(args.humidity, args.altitude), system);
  auto zero = analysis::line_of_sight_zero_angle(in.drag_model, in.bc_segments, in.drag_table, shot,
                                       units.distance_m(args.zero_distance));
  if (!zero) return base::Err(engine_failure(zero.error()));
  shot.wind_speed_mps = units.speed_mps(args.wind_speed);
  shot.wind_direction_deg = args.wind_direction;
  // Solving a little past the last range, e.g. 1100 for an end of 1000 at 1.1, lets the trajectory
  // reach the final row.
  shot.distance_m = analysis::kTableSolveSpanFactor * units.distance_m(args.end);
  shot.sample_interval_m = units.distance_m(args.step);
  const std::vector<double> ranges_m = analysis::ranges_in_m(*ranges, units);
  auto path = analysis::run_trajectory_at_ranges(in.drag_model, in.bc_segments, in.drag_table, shot, *zero,
                                       ranges_m);
  if (!path) return base::Err(engine_failure(path.error()));

  // Radians to MIL or MOA per the chosen adjustment unit.
  const double per_radian_factor = base::per_radian(args.adjustment_unit);
  ComeUpReport report{args, units, {}};
  bool rows_past_end = false;
  double previous_drop = 0.0;
  for (std::size_t i = 0; i < ranges->size(); ++i) {
    const std::optional<engine::TrajectorySample>& sample = path->at_range[i];
    if (!sample) {
      // Only a missing sample at or beyond the muzzle sets the note; negative ranges are skipped
      // silently.
      rows_past_end = rows_past_end || ranges_m[i] >= 0.0;  // not before the muzzle
      continue;
    }
    ComeUpRow row;
    row.range = (*ranges)[i];
    // Drop over range is the small-angle hold in radians: a drop of 1 yd at 500 yd is 0.002 rad,
    // or 2 MIL. Ranges below the smallest angled range get 0 and so never divide by zero at range
    // 0.
    row.drop = row.range < analysis::kSmallestAngledRange
                   ? 0.0
                   : units.distance_from_m(sample->drop_m) / row.range * per_radian_factor;
    // Relative to the previous printed row: skipped ranges leave previous_drop unchanged. Drops of
    // 2.0 then 3.5 give a come-up of 1.5.
    row.come_up = row.drop - previous_drop;
    previous_drop = row.drop;
    row.velocity = units.velocity_from_mps(sample->velocity_mps);
    row.energy = units.energy_from_j(sample->energy_j);
    row.time_s = sample->time_s;
    report.rows.push_back(row);
  }

  // Each format is built lazily, so only the requested one is computed.
  print_report(
      args.output, [&] { return come_ups_json(report); }, [&] { return come_ups_csv(report); },
      [&] { return come_ups_text(report); });
  // Written after the report so the note follows the rows it explains.
  if (rows_past_end) {
    base::standard_error() << path_end_note("the trajectory", path->end, units,
                                      "rows beyond it are left out");
  }
  return 0;
}

}  // namespace orvane::commands
