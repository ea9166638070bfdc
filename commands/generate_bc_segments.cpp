/*
 * Builds a BC segment report from the generate-bc-segments arguments and prints it to standard
 * output. The mass and diameter become grains and inches, the engine's segment estimator turns the
 * single BC into velocity bands, and one of three writers formats the result. The report's model
 * and drag-model views refer to the argument strings, so the report must not outlive the
 * arguments. Segments are estimated before the output format is examined, so PDF is refused only
 * after the estimate.
 */
#include "commands/generate_bc_segments.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unit_factors.h"
#include "commands/dispatch_messages.h"
#include "commands/report_text.h"
#include "engine/bc_estimation.h"

namespace orvane::commands {
namespace {

// Inputs echoed back in the output, plus the estimated bands; band velocities are in ft/s in both
// unit systems.
struct SegmentReport {
  double base_bc = 0.0;
  double caliber_in = 0.0;
  double weight_gr = 0.0;
  std::string_view model;
  std::string_view drag_model;
  std::vector<engine::BcSegment> segments;
};

// Metric example: a 2800-3000 fps band is labelled "853-914 m/s", rounded to whole units.
std::string band_label(const engine::BcSegment& segment, bool imperial) {
  if (imperial) {
    return base::format_fixed(segment.velocity_min_fps, 0) + "-" +
           base::format_fixed(segment.velocity_max_fps, 0) + " fps";
  }
  return base::format_fixed(segment.velocity_min_fps / base::kFeetPerMetre, 0) + "-" +
         base::format_fixed(segment.velocity_max_fps / base::kFeetPerMetre, 0) + " m/s";
}

// Padded fields keep the right-hand border aligned with the fixed-width frame lines.
void write_table(std::ostream& out, const SegmentReport& report, bool imperial) {
  out << kFrameTop << "║        BC SEGMENT GENERATION           ║\n" << kFrameSeparator;
  out << "║ Base BC:         " << base::format_fixed(report.base_bc, 3) << "                 ║\n";
  out << "║ Caliber:         " << base::format_fixed(report.caliber_in, 3) << " inches          ║\n";
  out << "║ Weight:          " << base::format_fixed(report.weight_gr, 1) << " grains          ║\n";
  if (!report.model.empty()) {
    out << "║ Model:           " << base::pad_right(report.model, 20) << "  ║\n";
  }
  out << "║ Drag Model:      " << base::pad_right(report.drag_model, 20) << "  ║\n";
  out << kFrameSeparator << "║         VELOCITY SEGMENTS              ║\n" << kFrameSeparator;
  for (const engine::BcSegment& segment : report.segments) {
    out << "║ " << base::pad_right(band_label(segment, imperial), 18) << " → BC: "
        << base::format_fixed(segment.bc, 4) << "     ║\n";
  }
  out << kFrameBottom;
}

void write_csv(std::ostream& out, const SegmentReport& report) {
  // Velocities use format_number rather than fixed decimals and stay in ft/s in both unit systems.
  out << "velocity_min_fps,velocity_max_fps,bc\n";
  for (const engine::BcSegment& segment : report.segments) {
    out << base::format_number(segment.velocity_min_fps) << ',' << base::format_number(segment.velocity_max_fps)
        << ',' << base::format_fixed(segment.bc, 4) << '\n';
  }
}

void write_json(std::ostream& out, const SegmentReport& report) {
  nlohmann::json json;  // members in byte order
  json["base_bc"] = report.base_bc;
  json["caliber_inches"] = report.caliber_in;
  json["drag_model"] = std::string(report.drag_model);
  json["mass_grains"] = report.weight_gr;
  // The model key is written even when the model text is empty, unlike the table, which drops that
  // line.
  json["model"] = std::string(report.model);
  nlohmann::json segments = nlohmann::json::array();
  for (const engine::BcSegment& segment : report.segments) {
    nlohmann::json band;
    band["bc"] = segment.bc;
    band["velocity_max_fps"] = segment.velocity_max_fps;
    band["velocity_min_fps"] = segment.velocity_min_fps;
    segments.push_back(std::move(band));
  }
  json["segments"] = std::move(segments);
  out << base::unfiltered(base::json_io::write_pretty(json)) << '\n';
}

}  // namespace

CommandOutcome run_generate_bc_segments(GenerateBCSegments&& args, base::UnitSystem units) {
  const bool imperial = units == base::UnitSystem::Imperial;
  const base::CommandUnits u(units);
  SegmentReport report;
  report.base_bc = args.bc;
  // Converted to SI first and then to grains and inches, the units the estimator takes, whatever
  // units the command line used.
  report.weight_gr = u.mass_kg(args.mass) / base::kKgPerGrain;
  report.caliber_in = u.length_m(args.diameter) / base::kMetresPerInch;
  report.model = args.model;
  report.drag_model = args.drag_model;
  // The drag-model text is passed on as typed and is not validated here.
  report.segments = engine::bc_estimation::BCSegmentEstimator::estimate_bc_segments(
      args.model, args.bc, report.caliber_in, report.weight_gr, args.drag_model);

  switch (args.output) {
    case base::OutputFormat::Table: write_table(base::standard_output(), report, imperial); break;
    case base::OutputFormat::Csv: write_csv(base::standard_output(), report); break;
    case base::OutputFormat::Json: write_json(base::standard_output(), report); break;
    // Returns the refusal instead of breaking, so the success status below is skipped.
    case base::OutputFormat::Pdf: return refuse_pdf_output("BC segment generation.");
  }
  return 0;
}

}  // namespace orvane::commands
