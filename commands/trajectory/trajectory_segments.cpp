/*
 * Turns command-line texts and saved profile data into the engine's BC bands, custom drag curve
 * and wind segments. parse_bc_segment checks one "VMIN:VMAX:BC" text and converts its velocities
 * to ft/s. resolve_trajectory_bc_segments picks the first source present and passes it to
 * resolve_velocity_bc_segments. resolve_trajectory_drag_table picks a deck file or the profile
 * curve. Every failure comes back as an error value, and the first bad text ends the work.
 */
#include "commands/trajectory/trajectory_segments.h"

#include <cmath>

#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "commands/dispatch_messages.h"
#include "commands/drag_helpers.h"

namespace orvane::commands {

base::Result<engine::BcSegment> parse_bc_segment(std::string_view text, base::UnitSystem units) {
  const std::string quoted = base::concat({"'", text, "'"});
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = text.find(':', start);
    // Every colon-separated piece is kept, empty ones included. When no colon remains, a length of
    // npos takes the rest of the text, so "1500:1800:0.243" yields three fields and "1500::0.243"
    // yields an empty middle field that then fails to parse.
    fields.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // A count other than three is refused before any number is read, e.g. "1500:1800" (two fields)
  // or "1:2:3:4" (four).
  if (fields.size() != 3) {
    return base::Err("--bc-segment expects VMIN:VMAX:BC (e.g. 1500:1800:0.243), got " + quoted);
  }
  // A number that is not finite is refused like a malformed one: NaN or
  // infinite bands have no meaning and would break the band ordering.
  constexpr std::string_view kNames[3] = {"VMIN", "VMAX", "BC"};
  double values[3] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto value = parse_number_text(base::trim_white_space(fields[i]));
    if (!value || !std::isfinite(*value)) {
      return base::Err("--bc-segment: invalid " + std::string(kNames[i]) + " in " + quoted);
    }
    values[i] = *value;
  }
  const auto [vmin, vmax, bc] = values;
  // The negated comparison also refuses equal bounds, so "1800:1800:0.2" is an error.
  if (!(vmax > vmin)) return base::Err("--bc-segment: VMIN must be < VMAX in " + quoted);
  if (bc <= 0.0) return base::Err("--bc-segment: BC must be > 0 in " + quoted);
  // BC is never scaled; only the band edges move to ft/s. Under metric units, 500 m/s becomes 500
  // times the feet-per-metre factor.
  const double to_fps = units == base::UnitSystem::Imperial ? 1.0 : kBcBandFeetPerMetre;
  return engine::BcSegment{vmin * to_fps, vmax * to_fps, bc};
}

base::Result<ResolvedBcSegments> resolve_trajectory_bc_segments(
    const std::vector<std::string>& bc_segment_texts,
    const std::optional<std::vector<engine::BcSegment>>& table_segments,
    const std::optional<profiles::ProfileData>& saved, bool use_bc_segments, base::DragModelArg drag_model,
    double bc, double diameter_m, double mass_kg, base::UnitSystem units) {
  std::optional<std::vector<engine::BcSegment>> chosen;
  // Explicit texts win over a correction table and a profile even when those exist. One bad text
  // rejects the whole list.
  if (!bc_segment_texts.empty()) {
    std::vector<engine::BcSegment> parsed;
    for (const std::string& text : bc_segment_texts) {
      auto segment = parse_bc_segment(text, units);
      if (!segment) return base::Err(segment.error());
      parsed.push_back(*segment);
    }
    chosen = std::move(parsed);
  } else if (table_segments) {
    chosen = table_segments;
  } else if (saved && saved->bc_segments) {
    chosen = bc_segments_from_profile(*saved->bc_segments);
  }
  ResolvedBcSegments resolved;
  resolved.segments = resolve_velocity_bc_segments(chosen, use_bc_segments,
                                                   drag_model == base::DragModelArg::G7, bc, diameter_m,
                                                   mass_kg);
  // The effective switch turns on when the user asked for bands or when the resolver returned any.
  resolved.use_bc_segments = use_bc_segments || resolved.segments.has_value();
  return resolved;
}

base::Result<std::optional<engine::DragTable>, ProgramError> resolve_trajectory_drag_table(
    const std::optional<std::filesystem::path>& drag_table_path,
    const std::optional<profiles::ProfileData>& saved, bool use_bc_segments) {
  std::optional<engine::DragTable> table;
  if (drag_table_path) {
    auto loaded = read_drag_deck_for_command(*drag_table_path);
    // A deck load failure is passed on unchanged, while a bad profile curve is wrapped as the
    // command's own drag-curve failure.
    if (!loaded) return base::Err(std::move(loaded).error());
    table = std::move(loaded).value();
  } else if (saved && saved->drag_curve) {
    auto curve = drag_table_from_profile(*saved->drag_curve);
    if (!curve) return base::Err(invalid_drag_curve_failure(curve.error()));
    table = std::move(curve).value();
  }
  // This only warns. The curve is returned and the segment setting is left for the caller to
  // ignore.
  if (table && use_bc_segments) {
    base::standard_error() << "Warning: --drag-table and BC segments were both provided; the drag table takes "
                 "precedence and BC segments are ignored.\n";
  }
  return table;
}

base::Result<std::vector<engine::WindSegment>> parse_wind_segments(const std::vector<std::string>& texts,
                                                     base::UnitSystem units) {
  std::vector<engine::WindSegment> segments;
  for (const std::string& text : texts) {
    // The parser is told only whether units are imperial. Segments keep the order of the texts.
    auto segment = engine::wind::parse_wind_segment_str(text, units == base::UnitSystem::Imperial);
    if (!segment) return base::Err(segment.error());
    segments.push_back(*segment);
  }
  return segments;
}

}  // namespace orvane::commands
