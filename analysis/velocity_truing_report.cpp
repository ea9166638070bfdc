/*
 * Writes a velocity truing result as JSON, CSV or a boxed text table, and refuses PDF on the error
 * stream. write_true_velocity_result picks one writer per format, and display_true_velocity_result
 * sends it to the standard streams. Every writer reads one VelocityTruingDisplay. The optional
 * adjustment is converted from ft/s into the report's unit by shown_adjustment. The optional
 * fields are left out of JSON, blank in CSV and omitted from the table.
 */
#include "analysis/velocity_truing_report.h"

#include <nlohmann/json.hpp>

#include "base/command_units.h"
#include "base/json_io.h"
#include "base/pdf_refusal.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unicode_text.h"

namespace orvane::cli {
namespace {


// Each table row pads its cells and trailing spaces so that its closing ║ lines up with these
// borders; changing a cell width means changing that row's spaces too.
constexpr std::string_view kTop =
    "╔════════════════════════════════════════════════════════════╗\n";
constexpr std::string_view kSeparator =
    "╠════════════════════════════════════════════════════════════╣\n";
constexpr std::string_view kBottom =
    "╚════════════════════════════════════════════════════════════╝\n";

// "{:>W.N}" and "{:>+W.N}".
std::string cell(double value, std::size_t width, int decimals) {
  // Right-aligned, for example cell(2815.26, 8, 1) gives "  2815.3".
  return pad_left(format_fixed(value, decimals), width);
}
std::string signed_cell(double value, std::size_t width, int decimals) {
  // Adds the sign to positive values too, so an adjustment shows its direction.
  return pad_left(format_fixed_signed(value, decimals), width);
}

// The adjustment in the report's velocity unit.
double shown_adjustment(const VelocityTruingDisplay& r) {
  // Dereferences the optional, so it is called only where velocity_adjustment_fps has been
  // checked.
  return CommandUnits(r.imperial ? UnitSystem::Imperial : UnitSystem::Metric)
      .velocity_from_fps(*r.velocity_adjustment_fps);
}

void write_json(std::ostream& out, const VelocityTruingDisplay& r) {
  nlohmann::json doc;
  // The optional values become keys only when present, rather than being written as null.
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
  out << json_io::write_pretty(doc) << '\n';
}

void write_csv(std::ostream& out, const VelocityTruingDisplay& r) {
  // The nine header columns name the row fields below, in the same order.
  out << "effective_velocity,unit,adjustment,adjustment_pct,confidence,iterations,"
         "final_error_mil,calculated_drop_mil,used_bc_table\n";
  out << format_fixed(r.effective_velocity, 1) << ',' << r.velocity_unit << ','
      << (r.velocity_adjustment_fps ? format_fixed(shown_adjustment(r), 1) : "") << ','
      << (r.adjustment_percent ? format_fixed(*r.adjustment_percent, 2) : "") << ','
      << csv_field(printable_text(r.confidence)) << ',' << r.iterations << ',' << format_fixed(r.final_error_mil, 4) << ','
      << format_fixed(r.calculated_drop_mil, 2) << ',' << (r.used_bc_table ? "true" : "false")
      << '\n';
}

void write_table(std::ostream& out, const VelocityTruingDisplay& r) {
  // Padded to four columns, so velocity rows keep the same width for any unit name of up to four
  // characters.
  const std::string unit = pad_left(r.velocity_unit, 4);
  out << '\n' << kTop;
  out << "║           VELOCITY TRUING RESULTS                          ║\n";
  out << kSeparator;
  out << "║  Effective Muzzle Velocity: " << cell(r.effective_velocity, 8, 1) << ' ' << unit
      << "                 ║\n";
  if (r.velocity_adjustment_fps) {
    out << "║  Adjustment from Chrono:    " << signed_cell(shown_adjustment(r), 8, 1) << ' '
        << unit << "                 ║\n";
    // The percentage row appears only under an adjustment row.
    if (r.adjustment_percent) {
      out << "║  Adjustment Percentage:     " << signed_cell(*r.adjustment_percent, 8, 2)
          << "%                      ║\n";
    }
  }
  out << kSeparator;
  out << "║  Confidence:                " << pad_left(printable_text(r.confidence), 8)
      << "                        ║\n";
  out << "║  Iterations:                " << pad_left(std::to_string(r.iterations), 8)
      << "                        ║\n";
  out << "║  Final Error:               " << cell(r.final_error_mil, 8, 4)
      << " MIL                  ║\n";
  out << "║  Calculated Drop:           " << cell(r.calculated_drop_mil, 8, 2)
      << " MIL                  ║\n";
  out << "║  Measured Drop:             " << cell(r.measured_drop_mil, 8, 2)
      << " MIL                  ║\n";
  // The BC table row comes with its own separator, and only when a table was used.
  if (r.used_bc_table) {
    out << kSeparator;
    out << "║  BC5D Table:                     Yes                       ║\n";
  }
  out << kBottom << '\n';
}

}  // namespace

// No PDF is made; only the refusal goes to err.
void refuse_velocity_truing_pdf(std::ostream& err) { refuse_pdf_output(err, "velocity truing results."); }

void write_true_velocity_result(std::ostream& out, std::ostream& err,
                                const VelocityTruingDisplay& result, OutputFormat format) {
  // Each format returns right after writing. For PDF nothing is written to out.
  switch (format) {
    case OutputFormat::Json:
      write_json(out, result);
      return;
    case OutputFormat::Csv:
      write_csv(out, result);
      return;
    case OutputFormat::Table:
      write_table(out, result);
      return;
    case OutputFormat::Pdf:
      refuse_velocity_truing_pdf(err);
      return;
  }
}

void display_true_velocity_result(const VelocityTruingDisplay& result, OutputFormat format) {
  write_true_velocity_result(standard_output(), standard_error(), result, format);
}

}  // namespace orvane::cli
