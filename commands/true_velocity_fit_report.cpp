/*
 * Renders a multi-observation truing report as a text table, CSV or JSON.
 * write_multi_truing_result builds the labels from the imperial flag and drop unit, computes the
 * chronograph adjustment for table and JSON only, and dispatches on the format; PDF is refused.
 * Velocities and ranges are converted for display from ft/s and yards, while drops and residuals
 * are printed as stored, already in the drop unit. The observations, predicted_drops and residuals
 * vectors are read in parallel by index, bounded by the observation count, so the other two must
 * be at least as long.
 */
#include "commands/true_velocity_fit_report.h"

#include <cmath>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "commands/report_text.h"
#include "commands/true_velocity_report.h"

namespace orvane::commands {
namespace {

constexpr std::string_view kRule = "  --------------------------------------------------------\n";

// The labels and shown values of one report.
struct ReportUnits : base::CommandUnits {
  // The label of the chosen drop unit; it appears in column heads, CSV headers and JSON key
  // suffixes.
  std::string_view drop;
};

struct ChronoAdjustment {
  double adjustment = 0.0;  // in the shown velocity unit
  double percent = 0.0;
};

// The adjustment is fitted minus chronograph velocity: a fit of 2650 against a chrono of 2700 ft/s
// gives −50 ft/s and about −1.85%.
std::optional<ChronoAdjustment> chrono_adjustment(const analysis::MultiTruingReport& report,
                                                  const ReportUnits& units,
                                                  std::optional<double> chrono_fps) {
  if (!chrono_fps) return std::nullopt;
  const double difference_fps = report.fitted_muzzle_velocity - *chrono_fps;
  return ChronoAdjustment{units.velocity_from_fps(difference_fps),
                          *chrono_fps == 0.0 ? 0.0 : difference_fps / *chrono_fps * 100.0};
}

std::string condition_text(double condition, int decimals) {
  // Any non-finite value, infinite or NaN, prints as "inf".
  return std::isfinite(condition) ? base::format_fixed(condition, decimals) : "inf";
}

std::string head(std::string_view name, std::string_view unit, std::size_t width) {
  // For example head("Range", "yd", 10) builds "Range (yd)", padded to width 10 so it lines up
  // with the data cells.
  return base::pad_left(std::string(name) + " (" + std::string(unit) + ")", width);
}

void write_text(std::ostream& out, const analysis::MultiTruingReport& r, const ReportUnits& u,
                const std::optional<ChronoAdjustment>& chrono) {
  out << "\n=== VELOCITY + BC TRUING (multi-observation) ===\n\n";
  out << "  Fitted muzzle velocity: " << fixed_cell(u.velocity_from_fps(r.fitted_muzzle_velocity), 9, 1)
      << ' ' << u.velocity_label() << '\n';
  // Only a joint fit shows the input BC beside the fitted one; otherwise the BC was held and its
  // value is marked as not fitted.
  if (r.mode == analysis::TruingMode::JointMvBc) {
    out << "  Fitted BC:              " << fixed_cell(r.fitted_bc, 9, 4) << "  (input "
        << base::format_fixed(r.input_bc, 4) << ")\n";
  } else {
    out << "  BC:                     " << fixed_cell(r.fitted_bc, 9, 4) << "  (held; not fitted)\n";
  }
  // The two adjustment lines appear only when a chronograph velocity was given.
  if (chrono) {
    out << "  Adjustment from chrono: " << signed_cell(chrono->adjustment, 9, 1) << ' '
        << u.velocity_label() << '\n';
    out << "  Adjustment percentage:  " << signed_cell(chrono->percent, 9, 2) << "%\n";
  }
  out << '\n';
  // The head widths 10, 14, 14 and 12 match the cell widths of each row below.
  out << "  " << head("Range", u.distance_label(), 10) << "  " << head("Observed", u.drop, 14) << "  "
      << head("Predicted", u.drop, 14) << "  " << head("Resid", u.drop, 12) << '\n';
  out << kRule;
  for (std::size_t i = 0; i < r.observations.size(); ++i) {
    out << "  " << fixed_cell(u.distance_from_yd(r.observations[i].range_yd), 10, 1) << "  "
        << fixed_cell(r.observations[i].drop, 14, 3) << "  " << fixed_cell(r.predicted_drops[i], 14, 3)
        << "  " << signed_cell(r.residuals[i], 12, 3) << '\n';
  }
  out << kRule;
  // An unconverged fit still prints its results, with the iteration count flagged.
  out << "  RMS residual: " << base::format_fixed(r.rms_residual, 3) << ' ' << u.drop
      << "   |   iterations: " << r.iterations << (r.converged ? "" : " (not fully converged)")
      << '\n';
  out << '\n';
  out << "  " << r.quality_line << '\n';
  // The hold reason is printed only when the fit supplied one.
  if (!r.bc_hold_reason.empty()) out << "  Note: " << r.bc_hold_reason << '\n';
  out << "  Diagnostics: BC sensitivity ratio " << base::format_fixed(r.bc_sensitivity_ratio, 4)
      << ", conditioning " << condition_text(r.condition_number, 0) << '\n';
  out << '\n';
}

// Two CSV blocks separated by a blank line: a header and one row per observation, then a header
// and a single summary row. No chronograph adjustment, quality line or hold reason appears here.
void write_csv(std::ostream& out, const analysis::MultiTruingReport& r, const ReportUnits& u) {
  out << "range_" << u.distance_label() << ",observed_drop_" << u.drop << ",predicted_drop_" << u.drop
      << ",residual_" << u.drop << '\n';
  for (std::size_t i = 0; i < r.observations.size(); ++i) {
    out << base::format_fixed(u.distance_from_yd(r.observations[i].range_yd), 1) << ','
        << base::format_fixed(r.observations[i].drop, 4) << ',' << base::format_fixed(r.predicted_drops[i], 4)
        << ',' << base::format_fixed_signed(r.residuals[i], 4) << '\n';
  }
  out << '\n';
  out << "fitted_muzzle_velocity_" << u.velocity_label()
      << ",bc_fitted,fitted_bc,input_bc,rms_residual_" << u.drop
      << ",iterations,converged,bc_sensitivity_ratio,condition_number\n";
  out << base::format_fixed(u.velocity_from_fps(r.fitted_muzzle_velocity), 1) << ','
      << (r.mode == analysis::TruingMode::JointMvBc ? "true" : "false") << ','
      << base::format_fixed(r.fitted_bc, 4) << ',' << base::format_fixed(r.input_bc, 4) << ','
      << base::format_fixed(r.rms_residual, 4) << ',' << r.iterations << ','
      << (r.converged ? "true" : "false") << ',' << base::format_fixed(r.bc_sensitivity_ratio, 4) << ','
      << condition_text(r.condition_number, 1) << '\n';
}

void write_json(std::ostream& out, const analysis::MultiTruingReport& r, const ReportUnits& u,
                const std::optional<ChronoAdjustment>& chrono) {
  // The labels are copied into strings so they can be joined into JSON keys.
  const std::string drop(u.drop);
  const std::string range(u.distance_label());
  nlohmann::json doc;
  if (chrono) {
    doc["adjustment_percent"] = chrono->percent;
    doc["velocity_adjustment"] = chrono->adjustment;
  }
  doc["bc_fitted"] = r.mode == analysis::TruingMode::JointMvBc;
  // bc_hold_reason is added only when non-empty, so the key can be absent.
  if (!r.bc_hold_reason.empty()) doc["bc_hold_reason"] = r.bc_hold_reason;
  doc["bc_sensitivity_ratio"] = r.bc_sensitivity_ratio;
  doc["condition_number"] = r.condition_number;  // null when infinite
  doc["converged"] = r.converged;
  doc["fitted_bc"] = r.fitted_bc;
  doc["fitted_muzzle_velocity"] = u.velocity_from_fps(r.fitted_muzzle_velocity);
  doc["input_bc"] = r.input_bc;
  doc["iterations"] = r.iterations;
  // The legend names the units behind the unit-suffixed keys.
  doc["legend"] = {{"units", {{"drop", drop}, {"range", range}, {"velocity", std::string(u.velocity_label())}}}};
  doc["mode"] = r.mode == analysis::TruingMode::JointMvBc ? "joint_mv_bc" : "mv_only";
  nlohmann::json observations = nlohmann::json::array();
  for (std::size_t i = 0; i < r.observations.size(); ++i) {
    // Each observation's keys carry the drop and range labels as suffixes, matching the CSV
    // headers.
    observations.push_back({{"observed_drop_" + drop, r.observations[i].drop},
                            {"predicted_drop_" + drop, r.predicted_drops[i]},
                            {"range_" + range, u.distance_from_yd(r.observations[i].range_yd)},
                            {"residual_" + drop, r.residuals[i]}});
  }
  doc["observations"] = std::move(observations);
  doc["quality"] = r.quality_line;
  doc["rms_residual_" + drop] = r.rms_residual;
  doc["velocity_unit"] = std::string(u.velocity_label());
  out << base::unfiltered(base::json_io::write_pretty(doc)) << '\n';
}

}  // namespace

CommandOutcome write_multi_truing_result(std::ostream& out, const analysis::MultiTruingReport& report,
                                         base::DropUnit drop_unit, bool imperial,
                                         std::optional<double> chrono_velocity_fps, base::OutputFormat format) {
  // The base CommandUnits is built from the imperial flag alone; the drop label fills the added
  // member.
  const ReportUnits units{base::CommandUnits(imperial ? base::UnitSystem::Imperial : base::UnitSystem::Metric),
                          analysis::drop_unit_label(drop_unit)};
  switch (format) {
    case base::OutputFormat::Table:
      // The chrono adjustment is computed per format because CSV does not use it.
      write_text(out, report, units, chrono_adjustment(report, units, chrono_velocity_fps));
      break;
    case base::OutputFormat::Csv:
      write_csv(out, report, units);
      break;
    case base::OutputFormat::Json:
      write_json(out, report, units, chrono_adjustment(report, units, chrono_velocity_fps));
      break;
    case base::OutputFormat::Pdf:
      // PDF writes nothing and returns the refusal outcome shared with the single-velocity report.
      return refuse_velocity_truing_pdf();
  }
  // Status 0 for every format that was written.
  return 0;
}

CommandOutcome display_multi_truing_result(const analysis::MultiTruingReport& report, base::DropUnit drop_unit,
                                           bool imperial, std::optional<double> chrono_velocity_fps,
                                           base::OutputFormat format) {
  // The same writer, aimed at standard output.
  return write_multi_truing_result(base::standard_output(), report, drop_unit, imperial, chrono_velocity_fps,
                                   format);
}

}  // namespace orvane::commands
