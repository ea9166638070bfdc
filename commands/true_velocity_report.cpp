/*
 * Renders one velocity-truing result, already filled by the caller, as pretty JSON, a single CSV
 * row or the framed table. write_true_velocity_result picks the writer from the format, and
 * display_true_velocity_result points it at standard output. The only conversion done here is the
 * chronograph adjustment, which shown_adjustment turns from ft/s into the report's velocity unit;
 * every other figure is written as given. PDF writes nothing to the stream and returns the shared
 * refusal outcome.
 */
#include "commands/true_velocity_report.h"

#include <nlohmann/json.hpp>

#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "commands/dispatch_messages.h"
#include "commands/report_text.h"

namespace orvane::commands {
namespace {

constexpr std::size_t kFrameWidth = 60;

// The adjustment in the report's velocity unit.
double shown_adjustment(const VelocityTruingDisplay& r) {
  // Dereferences velocity_adjustment_fps without a check, so every caller tests it first; the unit
  // system comes from r.imperial, not from velocity_unit.
  return base::CommandUnits(r.imperial ? base::UnitSystem::Imperial : base::UnitSystem::Metric)
      .velocity_from_fps(*r.velocity_adjustment_fps);
}

void write_json(std::ostream& out, const VelocityTruingDisplay& r) {
  // The adjustment and percentage keys are left out when absent rather than set to null; the
  // adjustment is converted but the percentage is written as given.
  nlohmann::json doc;
  if (r.adjustment_percent) doc["adjustment_percent"] = *r.adjustment_percent;
  doc["calculated_drop_mil"] = r.calculated_drop_mil;
  doc["confidence"] = r.confidence;
  doc["effective_velocity"] = r.effective_velocity;
  doc["final_error_mil"] = r.final_error_mil;
  doc["iterations"] = r.iterations;
  doc["measured_drop_mil"] = r.measured_drop_mil;
  doc["used_bc_table"] = r.used_bc_table;
  if (r.velocity_adjustment_fps) doc["velocity_adjustment"] = shown_adjustment(r);
  doc["velocity_unit"] = r.velocity_unit;
  out << base::unfiltered(base::json_io::write_pretty(doc)) << '\n';
}

void write_csv(std::ostream& out, const VelocityTruingDisplay& r) {
  // Nine columns always: an absent adjustment or percentage leaves an empty field between its
  // commas, so the row keeps the header's shape. measured_drop_mil has no column in CSV.
  out << "effective_velocity,unit,adjustment,adjustment_pct,confidence,iterations,"
         "final_error_mil,calculated_drop_mil,used_bc_table\n";
  out << base::format_fixed(r.effective_velocity, 1) << ',' << r.velocity_unit << ','
      << (r.velocity_adjustment_fps ? base::format_fixed(shown_adjustment(r), 1) : "") << ','
      << (r.adjustment_percent ? base::format_fixed(*r.adjustment_percent, 2) : "") << ','
      << base::csv_field(base::printable_text(r.confidence)) << ',' << r.iterations << ',' << base::format_fixed(r.final_error_mil, 4) << ','
      << base::format_fixed(r.calculated_drop_mil, 2) << ',' << (r.used_bc_table ? "true" : "false")
      << '\n';
}

void write_table(std::ostream& out, const VelocityTruingDisplay& r) {
  // Right-aligned to four characters, so "fps" becomes " fps" and "m/s" becomes " m/s", and both
  // units take the same width.
  const std::string unit = base::pad_left(r.velocity_unit, 4);
  out << '\n' << frame_rule(kFrameTopRule, kFrameWidth);
  out << "║           VELOCITY TRUING RESULTS                          ║\n";
  out << frame_rule(kFrameSeparatorRule, kFrameWidth);
  out << "║  Effective Muzzle Velocity: " << fixed_cell(r.effective_velocity, 8, 1) << ' ' << unit
      << "                 ║\n";
  if (r.velocity_adjustment_fps) {
    out << "║  Adjustment from Chrono:    " << signed_cell(shown_adjustment(r), 8, 1) << ' '
        << unit << "                 ║\n";
    // The percentage line sits inside the adjustment block, so a percentage without an adjustment
    // appears in JSON and CSV but not in the table.
    if (r.adjustment_percent) {
      out << "║  Adjustment Percentage:     " << signed_cell(*r.adjustment_percent, 8, 2)
          << "%                      ║\n";
    }
  }
  out << frame_rule(kFrameSeparatorRule, kFrameWidth);
  out << "║  Confidence:                " << base::pad_left(base::printable_text(r.confidence), 8)
      << "                        ║\n";
  out << "║  Iterations:                " << base::pad_left(std::to_string(r.iterations), 8)
      << "                        ║\n";
  out << "║  Final Error:               " << fixed_cell(r.final_error_mil, 8, 4)
      << " MIL                  ║\n";
  out << "║  Calculated Drop:           " << fixed_cell(r.calculated_drop_mil, 8, 2)
      << " MIL                  ║\n";
  out << "║  Measured Drop:             " << fixed_cell(r.measured_drop_mil, 8, 2)
      << " MIL                  ║\n";
  // The BC5D line and its separator appear only when a table took part; otherwise the drop lines
  // run straight into the bottom rule.
  if (r.used_bc_table) {
    out << frame_rule(kFrameSeparatorRule, kFrameWidth);
    out << "║  BC5D Table:                     Yes                       ║\n";
  }
  out << frame_rule(kFrameBottomRule, kFrameWidth) << '\n';
}

}  // namespace

CommandOutcome refuse_velocity_truing_pdf() { return refuse_pdf_output("velocity truing results."); }

CommandOutcome write_true_velocity_result(std::ostream& out, const VelocityTruingDisplay& result,
                                          base::OutputFormat format) {
  switch (format) {
    case base::OutputFormat::Json:
      write_json(out, result);
      break;
    case base::OutputFormat::Csv:
      write_csv(out, result);
      break;
    case base::OutputFormat::Table:
      write_table(out, result);
      break;
    // Returns before the final 0, so nothing reaches out and the outcome is the refusal.
    case base::OutputFormat::Pdf:
      return refuse_velocity_truing_pdf();
  }
  return 0;
}

CommandOutcome display_true_velocity_result(const VelocityTruingDisplay& result, base::OutputFormat format) {
  return write_true_velocity_result(base::standard_output(), result, format);
}

}  // namespace orvane::commands
