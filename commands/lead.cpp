/*
 * Prepares and runs the moving-target lead table. run_lead resolves the shared table inputs, adds
 * the powder-temperature model and the profile's drag data, builds a LeadTableRequest, solves one
 * row per range of the sweep and hands the rendered text to write_report. lead_report picks the
 * renderer from the output format. Each renderer reads the rows through a LeadReport, which
 * borrows the arguments and the row span and converts metre results to the command's distance
 * unit. Each row holds either a LeadSolution or a LeadError, and all three renderers handle both.
 */
#include "commands/lead.h"

#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "analysis/lead_table.h"
#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "commands/report_text.h"
#include "commands/table_inputs.h"
#include "profiles/unit_converter.h"

namespace orvane::commands {
namespace {

using engine::moving_target::LeadError;

// Each data cell is a bar, nine padded characters and a space, so ten characters sit between bars.
constexpr std::size_t kColumnWidth = 10;

// Borrows the arguments and the rows, so it must not outlive either; it lives only for one
// lead_report call.
struct LeadReport {
  const Lead& args;
  base::CommandUnits units;
  std::span<const analysis::LeadRow> rows;

  // The bodies column appears only when --target-length is given.
  bool with_bodies() const { return args.target_length.has_value(); }
  double lead_angle(const analysis::LeadSolution& s) const {
    // Any adjustment unit other than MOA shows the mil value.
    return args.adjustment_unit == base::AdjustmentUnit::Moa ? s.lead_moa : s.lead_mil;
  }
};

std::string data_cell(const std::string& text) { return "│" + base::pad_left(text, 9) + " "; }

std::string lead_text(const LeadReport& report) {
  const Lead& args = report.args;
  const base::CommandUnits& units = report.units;
  // Range, TOF, lead distance, lead angle and intercept, plus bodies when enabled.
  const std::size_t columns = report.with_bodies() ? 6 : 5;
  std::string text = "\n";
  text += "Moving-Target Lead Table (target speed: " + base::format_fixed(args.target_speed, 1) + " " +
          std::string(units.speed_label()) + ", angle: " + base::format_fixed(args.target_angle, 0) +
          "°, " + std::string(base::adjustment_label(args.adjustment_unit)) + ")\n";
  text += "Positive lead = hold in the direction of target travel.\n\n";
  text += box_rule(kTopRule, columns, kColumnWidth);
  text += "│Range (" + base::pad_left(units.distance_label(), 2) + ")│TOF (s)   │Lead (" +
          base::pad_left(units.distance_label(), 3) + ")│Lead (" +
          std::string(base::adjustment_label(args.adjustment_unit)) + ")│Intercept ";
  if (report.with_bodies()) text += "│Bodies    ";
  text += "│\n";
  text += box_rule(kMiddleRule, columns, kColumnWidth);
  for (const analysis::LeadRow& row : report.rows) {
    text += data_cell(base::format_fixed(row.range, 0));
    if (const auto* s = std::get_if<analysis::LeadSolution>(&row.outcome)) {
      text += data_cell(base::format_fixed(s->tof_s, 3));
      text += data_cell(base::format_fixed(units.distance_from_m(s->lead_m), 2));
      text += data_cell(base::format_fixed(report.lead_angle(*s), 3));
      text += data_cell(base::format_fixed(units.distance_from_m(s->intercept_range_m), 1));
      // A solution without a bodies value shows 0.00 here, while CSV leaves the field empty and
      // JSON omits the key.
      if (report.with_bodies()) text += data_cell(base::format_fixed(s->bodies.value_or(0.0), 2));
      text += "│\n";
    } else {
      // Starting at 1 skips the range cell already written, so the row keeps the header's cell
      // count.
      for (std::size_t column = 1; column < columns; ++column) text += data_cell("--");
      // The error text is printed after the closing bar, outside the box.
      text += "│  " + std::get<LeadError>(row.outcome).display() + "\n";
    }
  }
  text += box_rule(kBottomRule, columns, kColumnWidth);
  return text;
}

std::string lead_csv(const LeadReport& report) {
  const base::CommandUnits& units = report.units;
  const std::string distance(units.distance_label());
  std::string text = "range_" + distance + ",tof_s,lead_" + distance + ",lead_" +
                     std::string(base::adjustment_label_lower(report.args.adjustment_unit)) +
                     ",intercept_" + distance + ",iterations";
  // The trailing error column is always present and is empty for solved rows.
  text += report.with_bodies() ? ",bodies,error\n" : ",error\n";
  for (const analysis::LeadRow& row : report.rows) {
    text += base::format_fixed(row.range, 0);
    if (const auto* s = std::get_if<analysis::LeadSolution>(&row.outcome)) {
      for (const std::string& field :
           {base::format_fixed(s->tof_s, 3), base::format_fixed(units.distance_from_m(s->lead_m), 2),
            base::format_fixed(report.lead_angle(*s), 3),
            base::format_fixed(units.distance_from_m(s->intercept_range_m), 1),
            std::to_string(s->iterations)}) {
        text += ',';
        text += field;
      }
      if (report.with_bodies()) {
        text += ',';
        if (s->bodies) text += base::format_fixed(*s->bodies, 2);
      }
      // The trailing comma leaves the error column empty, so solved rows match the header: 7
      // fields, or 8 with bodies.
      text += ",\n";
    } else {
      // Empty fields for TOF through iterations (and bodies) put the error text in the last
      // column: six commas give 7 fields, and seven commas give 8.
      text += report.with_bodies() ? ",,,,,,," : ",,,,,,";
      text += std::get<LeadError>(row.outcome).display();
      text += '\n';
    }
  }
  return text;
}

std::string lead_json(const LeadReport& report) {
  const Lead& args = report.args;
  const base::CommandUnits& units = report.units;
  // nlohmann::json sorts object keys, so each row's members come out alphabetically whatever the
  // insertion order.
  nlohmann::json rows = nlohmann::json::array();
  for (const analysis::LeadRow& row : report.rows) {
    nlohmann::json object;
    object["range"] = row.range;
    if (const auto* s = std::get_if<analysis::LeadSolution>(&row.outcome)) {
      // bodies is written only when the solver produced a value.
      if (s->bodies) object["bodies"] = *s->bodies;
      object["intercept_range"] = units.distance_from_m(s->intercept_range_m);
      object["iterations"] = s->iterations;
      object["lead"] = units.distance_from_m(s->lead_m);
      // Both angular leads are always written, whatever --adjustment-unit was chosen; only the
      // distances are converted to the command's unit.
      object["lead_mil"] = s->lead_mil;
      object["lead_moa"] = s->lead_moa;
      object["tof_s"] = s->tof_s;
    } else {
      object["error"] = std::get<LeadError>(row.outcome).display();
    }
    rows.push_back(std::move(object));
  }
  nlohmann::json document;
  document["adjustment_unit"] = std::string(base::adjustment_label(args.adjustment_unit));
  document["distance_unit"] = std::string(units.distance_label());
  document["rows"] = std::move(rows);
  document["target_angle"] = args.target_angle;
  document["target_speed"] = args.target_speed;
  document["target_speed_unit"] = std::string(units.speed_label());
  document["units"] = std::string(units.system_name());
  return base::json_io::write_pretty(document) + "\n";
}

}  // namespace

std::string lead_report(const Lead& args, base::UnitSystem units, std::span<const analysis::LeadRow> rows) {
  const LeadReport report{args, base::CommandUnits(units), rows};
  switch (args.output) {
    case base::OutputFormat::Json:
      return lead_json(report);
    case base::OutputFormat::Csv:
      return lead_csv(report);
    case base::OutputFormat::Table:
    // PDF falls through to the text table, so write_report receives text for both formats.
    case base::OutputFormat::Pdf:
      break;
  }
  return lead_text(report);
}

CommandOutcome run_lead(Lead&& args, base::UnitSystem system) {
  // Input failures end the command before any powder or range parsing.
  auto resolved = resolve_table_inputs(TableCommand::Lead, table_input_options(args), system);
  if (!resolved) return base::Err(std::move(resolved).error());
  TableInputs& in = *resolved;
  const base::CommandUnits units(system);

  analysis::LeadTableRequest request;
  if (args.powder_temp) request.powder_temp_c = units.temperature_c(*args.powder_temp);
  // Unlike powder_temp_c, this keeps --powder-temp in the command's own units, and the defaults
  // come from the unit system.
  request.powder_reference_temp = args.powder_temp.value_or(units.default_powder_reference_temp());
  request.powder_temp_sensitivity =
      args.powder_temp_sensitivity.value_or(units.default_powder_sensitivity());
  if (args.powder_temp_curve) {
    auto curve = profiles::parse_powder_temp_curve(*args.powder_temp_curve, system);
    if (!curve) return base::Err(ProgramError(curve.error()));
    request.powder_temp_curve = std::move(curve).value();
  }
  request.use_powder_sensitivity = args.use_powder_sensitivity;
  // Works on `in`, so it runs before `in`'s drag model, bands and drag table are taken into the
  // request below.
  if (auto added = add_profile_drag_curve_and_bands(in); !added) return base::Err(std::move(added).error());

  request.drag_model = in.drag_model;
  request.units = system;
  request.shot = in.shot(args.humidity, args.altitude);
  request.wind_speed = args.wind_speed;
  request.wind_direction = args.wind_direction;
  request.target_speed = args.target_speed;
  request.target_angle = args.target_angle;
  request.target_length = args.target_length;
  request.end = args.end;
  request.step = args.step;
  request.bc_segments = std::move(in.bc_segments);
  request.drag_table = std::move(in.drag_table);

  // Ranges are validated last, so an earlier input or curve error is reported first; a bad sweep
  // still prevents any solving.
  auto ranges = table_ranges(args.start, args.end, args.step);
  if (!ranges) return base::Err(std::move(ranges).error());
  // All rows are solved before anything is printed.
  const std::vector<analysis::LeadRow> rows = analysis::solve_lead_rows(std::move(request), *ranges);
  write_report(base::standard_output(), args.output, lead_report(args, system, rows));
  return 0;
}

}  // namespace orvane::commands
