/*
 * Prints a trajectory response from the online service as a framed table, CSV or JSON, and prints
 * a side-by-side table comparing its drops with a local solve. display_api_trajectory_result picks
 * a writer from the output format. The table and CSV writers convert metres, seconds and joules
 * into the chosen unit system through CommandUnits, while JSON keeps the response's raw numbers.
 * The full flag adds the per-point trajectory; without it only the summary values appear.
 * Correction strings from the service pass through printable_text before they reach a table or
 * CSV.
 */
#include "commands/trajectory/online_display.h"

#include <nlohmann/json.hpp>

#include "base/command_units.h"
#include "base/json_io.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "base/unit_factors.h"
#include "commands/report_text.h"

namespace orvane::commands {
namespace {

// The results table shows at most this many corrections, each cut to kCorrectionWidth characters
// so the frame keeps its width.
constexpr std::size_t kShownCorrections = 3;
constexpr std::size_t kCorrectionWidth = 32;
// Target number of point rows. The row stride is derived from it and the last point is always
// added, so the printed count can exceed it.
constexpr std::size_t kPointRowsWanted = 20;

void write_table(std::ostream& out, const online::TrajectoryResponse& r, const base::CommandUnits& u,
                 bool full) {
  out << kFrameTop << "║    TRAJECTORY RESULTS (API/ML)         ║\n" << kFrameSeparator;
  // An empty correction list prints no section at all, the same as an absent one.
  if (r.corrections_applied && !r.corrections_applied->empty()) {
    out << "║ ML Corrections Applied:                ║\n";
    const auto& corrections = *r.corrections_applied;
    for (std::size_t i = 0; i < corrections.size() && i < kShownCorrections; ++i) {
      const std::string printable = base::printable_text(corrections[i]);
      out << "║   • " << base::pad_right(base::leading_chars(printable, kCorrectionWidth), kCorrectionWidth) << " ║\n";
    }
    out << kFrameSeparator;
  }
  if (r.bc_confidence) {
    // bc_confidence is treated as a fraction, so 0.925 prints as 92.5%.
    out << "║ BC Confidence:     " << fixed_cell(*r.bc_confidence * 100.0, 8, 1) << "%           ║\n" << kFrameSeparator;
  }
  out << "║ Time of Flight:    " << fixed_cell(r.time_of_flight, 8, 3) << " s          ║\n";
  // The barrel angle arrives in radians and is shown in degrees.
  out << "║ Zero Angle:        " << fixed_cell(r.barrel_angle * base::kDegreesPerRadian, 8, 4) << "°          ║\n";
  if (r.max_height) {
    out << "║ Max Ordinate:      " << fixed_cell(u.distance_from_m(*r.max_height), 8, 2) << ' '
        << base::pad_right(u.distance_label(), 3) << "       ║\n";
  }
  if (r.final_velocity) {
    out << "║ Impact Velocity:   " << fixed_cell(u.velocity_from_mps(*r.final_velocity), 8, 2) << ' '
        << base::pad_right(u.velocity_label(), 3) << "       ║\n";
  }
  if (r.final_energy) {
    out << "║ Impact Energy:     " << fixed_cell(u.energy_from_j(*r.final_energy), 8, 2) << ' '
        << base::pad_right(u.energy_label(), 5) << "     ║\n";
  }
  out << kFrameBottom;
  // The points table appears only when full is set and the response has points.
  if (!full || r.trajectory.empty()) return;

  out << "\nTrajectory Points (from API):\n";
  out << "┌──────────┬──────────┬──────────┬──────────┬──────────┐\n";
  const std::string length_label = base::concat({"(", u.drop_label(), ")"});
  out << "│Range" << base::pad_right(base::concat({"(", u.distance_label(), ")"}), 4) << " │ Drop"
      << base::pad_right(length_label, 4) << " │Drift" << base::pad_right(length_label, 4) << " │ Vel"
      << base::pad_right(base::concat({"(", u.velocity_label(), ")"}), 5) << " │ Time (s) │\n";
  out << "├──────────┼──────────┼──────────┼──────────┼──────────┤\n";
  const std::size_t n = r.trajectory.size();
  // Stride through the points. With n = 50, step is 2, printing indices 0, 2, …, 48 plus the last
  // (49), for 26 rows; with n of 20 or fewer, every point is printed.
  const std::size_t step = n <= kPointRowsWanted ? 1 : n / kPointRowsWanted;
  for (std::size_t i = 0; i < n; ++i) {
    // The last point is printed even when it is off the stride, so the table ends at the farthest
    // range.
    if (i % step != 0 && i != n - 1) continue;
    const online::ApiTrajectoryPoint& p = r.trajectory[i];
    out << "│ " << fixed_cell(u.distance_from_m(p.distance), 8, 1) << " │ "
        << fixed_cell(u.drop_from_m(p.drop), 8, 2) << " │ " << fixed_cell(u.drop_from_m(p.wind_drift), 8, 2)
        << " │ " << fixed_cell(u.velocity_from_mps(p.velocity), 8, 1) << " │ " << fixed_cell(p.time, 8, 4)
        << " │\n";
  }
  out << "└──────────┴──────────┴──────────┴──────────┴──────────┘\n";
}

void write_csv(std::ostream& out, const online::TrajectoryResponse& r, const base::CommandUnits& u,
               bool full) {
  // Full CSV is the per-point table only, and summary CSV has no points, so the two shapes have
  // different headers.
  if (full) {
    out << "range_" << u.distance_label() << ",drop_" << u.drop_label() << ",drift_" << u.drop_label()
        << ",velocity_" << u.velocity_label() << ",energy_" << u.energy_label() << ",time_s\n";
    for (const online::ApiTrajectoryPoint& p : r.trajectory) {
      out << base::format_fixed(u.distance_from_m(p.distance), 2) << ','
          << base::format_fixed(u.drop_from_m(p.drop), 2) << ',' << base::format_fixed(u.drop_from_m(p.wind_drift), 2)
          << ',' << base::format_fixed(u.velocity_from_mps(p.velocity), 2) << ','
          << base::format_fixed(u.energy_from_j(p.energy), 2) << ',' << base::format_fixed(p.time, 4) << '\n';
    }
    return;
  }
  // The output has three columns. A row for an optional value is left out when the value is
  // absent, and the empty third field of the source and ml_corrections rows keeps the column
  // count.
  out << "metric,value,unit\n";
  out << "source,api,\n";
  out << "time_of_flight," << base::format_fixed(r.time_of_flight, 4) << ",s\n";
  out << "zero_angle," << base::format_fixed(r.barrel_angle * base::kDegreesPerRadian, 4) << ",degrees\n";
  // Confidence uses two decimals here, against one in the table.
  if (r.bc_confidence) out << "bc_confidence," << base::format_fixed(*r.bc_confidence * 100.0, 2) << ",%\n";
  if (r.corrections_applied) {
    // Corrections are joined with semicolons into one field, so an empty list gives an empty
    // field.
    std::string joined;
    for (const std::string& correction : *r.corrections_applied) {
      if (!joined.empty()) joined += ';';
      joined += correction;
    }
    // The service's words: made printable, and quoted when they would
    // otherwise add a column or a row.
    out << "ml_corrections," << base::csv_field(base::printable_text(joined)) << ",\n";
  }
}

nlohmann::json json_document(const online::TrajectoryResponse& r, bool full) {
  // Absent optionals become JSON null, so each of these keys is present in every document.
  const auto optional_number = [](const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
  };
  nlohmann::json document;
  document["bc_confidence"] = optional_number(r.bc_confidence);
  document["impact_energy"] = optional_number(r.final_energy);
  document["impact_velocity"] = optional_number(r.final_velocity);
  document["max_ordinate"] = optional_number(r.max_height);
  document["ml_corrections_applied"] =
      r.corrections_applied ? nlohmann::json(*r.corrections_applied) : nlohmann::json(nullptr);
  document["source"] = "api";
  document["time_of_flight"] = r.time_of_flight;
  // trajectory is always present, as an empty array unless full is set.
  nlohmann::json points = nlohmann::json::array();
  if (full) {
    for (const online::ApiTrajectoryPoint& p : r.trajectory) {
      points.push_back({{"drift", p.wind_drift},
                        {"drop", p.drop},
                        {"energy", p.energy},
                        {"range", p.distance},
                        {"time", p.time},
                        {"velocity", p.velocity}});
    }
  }
  document["trajectory"] = std::move(points);
  document["zero_angle_degrees"] = r.barrel_angle * base::kDegreesPerRadian;
  return document;
}

}  // namespace

CommandOutcome display_api_trajectory_result(std::ostream& out, const online::TrajectoryResponse& response,
                                             base::OutputFormat output, base::UnitSystem units, bool full) {
  const base::CommandUnits display(units);
  switch (output) {
    case base::OutputFormat::Table:
      write_table(out, response, display, full);
      break;
    case base::OutputFormat::Csv:
      write_csv(out, response, display, full);
      break;
    case base::OutputFormat::Json:
      out << base::unfiltered(base::json_io::write_pretty(json_document(response, full))) << '\n';
      break;
    case base::OutputFormat::Pdf:
      // The error and hint are returned in the CommandEnd for the caller to handle; out receives
      // nothing for PDF.
      return CommandEnd{0,
                        "Error: PDF output is not supported for API trajectory results.\n"
                        "Hint: Use local calculation (without --online) for PDF dope card generation.\n"};
  }
  return 0;
}

void write_api_comparison(std::ostream& out, const online::TrajectoryResponse& response,
                          const engine::TrajectoryResult* local, double line_of_sight_height_m,
                          base::UnitSystem units) {
  const base::CommandUnits u(units);
  out << kFrameTop << "║     COMPARISON: LOCAL vs API           ║\n" << kFrameSeparator;
  if (response.corrections_applied && !response.corrections_applied->empty()) {
    out << "║ ML Corrections Applied:                ║\n";
    // Unlike the results table, every correction is listed here and none is cut with
    // leading_chars.
    for (const std::string& correction : *response.corrections_applied) {
      out << "║   - " << base::pad_right(base::printable_text(correction), kCorrectionWidth) << " ║\n";
    }
    out << kFrameSeparator;
  }
  if (response.bc_confidence) {
    out << "║ BC Confidence:     " << fixed_cell(*response.bc_confidence * 100.0, 8, 1) << "%           ║\n"
        << kFrameSeparator;
  }
  out << "║ Range " << u.distance_label() << " │ API Drop │Local Drop│  Δ Drop  ║\n";
  out << "╠══════════╪══════════╪══════════╪══════════╣\n";
  // Compares at most kComparedPoints points, taken from the start of the response's trajectory.
  for (std::size_t i = 0; i < response.trajectory.size() && i < kComparedPoints; ++i) {
    const online::ApiTrajectoryPoint& p = response.trajectory[i];
    const double api_drop = u.drop_from_m(p.drop);
    out << "║ " << fixed_cell(u.distance_from_m(p.distance), 8, 1) << " │ " << fixed_cell(api_drop, 8, 2) << " │ ";
    // With no local result, each row still shows the API range and drop, followed by placeholders.
    if (local == nullptr) {
      out << " error   │    ---   ║\n";
      continue;
    }
    // The local trajectory is looked up at the API point's distance in metres; a range it cannot
    // provide prints dashes.
    const std::optional<engine::Vector3> position = local->position_at_range(p.distance);
    if (!position) {
      out << "   ---   │    ---   ║\n";
      continue;
    }
    // The local drop is measured from the line of sight: the position's height minus the given
    // sight-line height, converted to the drop unit. The delta is API minus local, printed with
    // its sign.
    const double local_drop = u.drop_from_m(position->y - line_of_sight_height_m);
    out << fixed_cell(local_drop, 8, 2) << " │ " << signed_cell(api_drop - local_drop, 8, 2)
        << " ║\n";
  }
  out << "╚══════════╧══════════╧══════════╧══════════╝\n\n";
}

}  // namespace orvane::commands
