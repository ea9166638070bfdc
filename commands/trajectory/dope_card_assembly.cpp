/*
 * Builds the PDF dope card for a local trajectory solve and writes it to the named file.
 * write_dope_card checks the metadata, the output path and the sampled trajectory. It then
 * combines the header from dope_card_config with the rows from build_dope_card_rows and hands both
 * to the PDF generator. The header's density altitude comes from dope_card_density_altitude_ft.
 * resolve_dope_card_font_scale settles a single font scale from the two font options.
 */
#include "commands/trajectory/dope_card_assembly.h"

#include <cmath>

#include "base/atomic_file.h"
#include "base/std_streams.h"
#include "base/whole_file.h"
#include "base/unit_factors.h"
#include "commands/trajectory/dope_card_rows.h"
#include "engine/atmosphere.h"

namespace orvane::commands {
namespace {

// Used only in the density-altitude formula; the card's printed hPa pressure uses
// base::kHpaPerInHg instead.
constexpr double kHpaPerInhgDensityAltitude = 33.863886666667;

}  // namespace

double dope_card_density_altitude_ft(double pressure_inhg, double temperature_f) {
  // Pressure altitude: the station pressure in hPa, as a fraction of standard pressure, is raised
  // to a power and scaled to feet. Standard pressure gives 0 ft, and a lower pressure gives a
  // positive height.
  const double pressure_altitude_ft =
      (1.0 - std::pow(pressure_inhg * kHpaPerInhgDensityAltitude / engine::atmosphere::kStandardPressureHpa, 0.190284)) * 145366.45;
  // The temperature's deviation from the formula's standard temperature at that altitude (59 °F,
  // falling 3.57 °F per 1000 ft) adds about 66.7 ft per degree. For example, at 0 ft pressure
  // altitude and 69 °F, the 10 °F excess gives about 667 ft.
  return (temperature_f - (pressure_altitude_ft / -1000.0 * 3.57 + 59.0)) * 66.66666666666667 +
         pressure_altitude_ft;
}

pdf_dope_card::DopeCardConfig dope_card_config(const PdfMetadata& metadata,
                                               const TrajectoryConfig& config) {
  pdf_dope_card::DopeCardConfig card;
  card.rifle_name = metadata.rifle_name;
  card.location_name = metadata.location_name;
  card.solver = "online";
  card.powder = metadata.powder;
  card.bullet_name = metadata.bullet_name;
  // Any model other than G7 is labelled G1, and likewise any adjustment unit other than MOA is
  // labelled MIL below.
  card.drag_model = config.drag_model == base::DragModelArg::G7 ? "G7" : "G1";
  card.adjustment_unit = metadata.adjustment_unit == base::AdjustmentUnit::Moa ? "MOA" : "MIL";
  card.density_altitude_ft =
      dope_card_density_altitude_ft(metadata.pressure_inhg, metadata.temperature_f);
  card.pressure_inhg = metadata.pressure_inhg;
  card.pressure_hpa = metadata.pressure_inhg * base::kHpaPerInHg;
  card.temperature_f = metadata.temperature_f;
  card.altitude_ft = metadata.altitude_ft;
  card.wind_speed_mph = metadata.wind_speed_mph;
  card.target_speed_mph = metadata.target_speed_mph;
  card.weight_gr = metadata.weight_gr;
  card.bc = config.bc;
  card.velocity_fps = metadata.velocity_fps;
  card.font_scale = metadata.font_scale;
  card.bold_data = metadata.bold_data;
  return card;
}

base::Result<float, ProgramError> resolve_dope_card_font_scale(float font_scale,
                                                         const std::optional<std::string>& preset) {
  // A scale that is not a finite number would pass the layout's clamp and
  // divide the page into no lines at all.
  if (!std::isfinite(font_scale))
    return base::Err(ProgramError("--font-scale must be a finite number, got " +
                            base::format_number(static_cast<double>(font_scale))));
  // A scale other than 1.0 wins over a preset. Since 1.0 counts as unset, an explicit 1.0 with a
  // preset still takes the preset's scale. For example, 1.3 with any preset gives 1.3, and 1.0
  // with no preset gives 1.0.
  if (font_scale != 1.0f || !preset) return font_scale;
  if (auto known = pdf_dope_card::font_size_preset_from_str(*preset))
    return pdf_dope_card::font_size_preset_scale(*known);
  // An unknown preset is not an error: a warning goes to standard error and 1.0 is used.
  base::standard_error() << "Warning: Unknown font preset '" << *preset << "', using medium\n";
  return 1.0f;
}

base::Result<void, ProgramError> write_dope_card(const TrajectoryConfig& config,
                                           const engine::TrajectoryResult& result) {
  // Checks run in the order metadata, output path, samples, non-empty rows. The first failure
  // returns before any PDF is generated or any file is touched.
  if (!config.pdf_metadata)
    return base::Err(ProgramError(
        "PDF output requires metadata (use --target-speed, --powder, --bullet-name, etc.)"));
  const PdfMetadata& metadata = *config.pdf_metadata;
  if (!metadata.output_file) return base::Err(ProgramError("PDF output requires --output-file"));
  if (!result.sampled_points)
    return base::Err(ProgramError("PDF output requires --sample-trajectory flag for trajectory data"));

  const pdf_dope_card::DopeCardConfig card = dope_card_config(metadata, config);
  const std::vector<DopeCardRow> rows =
      build_dope_card_rows(*result.sampled_points, metadata.target_speed_mph,
                           metadata.adjustment_unit == base::AdjustmentUnit::Moa);
  // Rows exist only for samples at 100 yards or more, so a short range ends here. This check also
  // makes the front() and back() calls below valid.
  if (rows.empty())
    return base::Err(ProgramError(
        "No trajectory data available for PDF output. Ensure --sample-trajectory is enabled and "
        "range > 100 yards."));

  auto pdf = pdf_dope_card::generate_dope_card_pdf(card, rows);
  if (!pdf) return base::Err(ProgramError(pdf.error()));
  // Views the PDF bytes as characters, without copying, for the file writer.
  const std::string_view bytes(reinterpret_cast<const char*>(pdf->data()), pdf->size());
  // The card goes to the path the user named, a device or a pipe included
  // (--output-file /dev/stdout); a failure names that path.
  if (auto written =
          base::io::write_file_atomically(*metadata.output_file, bytes, base::io::Unreplaceable::WriteInPlace);
      !written) {
    return base::Err(ProgramError(base::io::error_naming_file(*metadata.output_file, written.error())));
  }

  // The report goes to standard error so standard output stays empty. The range span is taken from
  // the first and last rows, in sample order.
  base::standard_error() << "PDF dope card written to: " << metadata.output_file->string() << "\n"
            << "  " << rows.size() << " ranges from " << rows.front().range_yards << " to "
            << rows.back().range_yards << " yards\n";
  return {};
}

}  // namespace orvane::commands
