/*
 * Turns drag data into engine inputs: a deck file or a saved curve becomes a DragTable through
 * try_new, and saved velocity bands become BcSegments. resolve_velocity_bc_segments chooses
 * between an explicit list, the engine's estimate and none. The command and profile variants are
 * thin wrappers over read_drag_deck, drag_table_from_points and bc_segments_from_bands.
 */
#include "commands/drag_helpers.h"

#include <algorithm>
#include <compare>
#include <cmath>

#include "base/decimal_reader.h"
#include "base/json_io.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "base/unit_factors.h"
#include "base/whole_file.h"
#include "engine/bc_estimation.h"

namespace orvane::commands {

std::optional<double> parse_number_text(std::string_view text) {
  return base::read_decimal(text);
}

base::DragModelArg parse_drag_model_arg(std::string_view text) {
  // Only "g7"/"G7" upper-cases to "G7": no other character's upper case is
  // an ASCII 'G' or '7'.
  if (text.size() == 2 && (text[0] == 'g' || text[0] == 'G') && text[1] == '7') {
    return base::DragModelArg::G7;
  }
  return base::DragModelArg::G1;
}

base::Result<engine::DragTable> read_drag_deck(const std::filesystem::path& path) {
  const std::string shown_path = path.string();
  // A read failure, or a file over kMaxDragDeckBytes, stops here before any UTF-8 or line check.
  auto read = base::io::read_regular_file(path, kMaxDragDeckBytes);
  if (!read) return base::Err("could not read drag table " + shown_path + ": " + read.error());
  const std::string& text = *read;
  if (base::json_io::find_invalid_utf8(text)) {
    return base::Err("could not read drag table " + shown_path + ": stream did not contain valid UTF-8");
  }

  std::vector<double> mach;
  std::vector<double> cd;
  bool header_skipped = false;
  std::size_t line_number = 0;
  std::size_t start = 0;
  // Lines are split on '\n' by hand. `next` is taken before `end` is clamped, so a last line
  // without a line end still moves `start` to the end and the loop stops.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // A trailing '\r' is dropped only when a '\n' follows it, so CRLF lines parse like LF ones.
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = next;
    // The count also includes blank and comment lines, so the number in an error is the file's own
    // line number.
    ++line_number;

    const std::string_view trimmed = base::trim_white_space(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;

    // Only the first two columns are read; for example, "0.5, 0.23, x" gives mach 0.5 and cd 0.23.
    // A line without a comma leaves cd_value empty and fails below.
    const std::size_t comma = trimmed.find(',');
    const std::string_view first = base::trim_white_space(trimmed.substr(0, comma));
    std::optional<double> mach_value = parse_number_text(first);
    std::optional<double> cd_value;
    if (comma != std::string_view::npos) {
      std::string_view rest = trimmed.substr(comma + 1);
      rest = rest.substr(0, rest.find(','));
      cd_value = parse_number_text(base::trim_white_space(rest));
    }
    if (mach_value && cd_value) {
      mach.push_back(*mach_value);
      cd.push_back(*cd_value);
      continue;
    }
    // A header is allowed only once, only before any data row, and only when its first column is
    // not a number; for example, "1.0,abc" as the first line is an error, not a header.
    if (!header_skipped && mach.empty() && !mach_value) {
      header_skipped = true;
      continue;
    }
    return base::Err("drag table CSV: could not parse two numbers from line " +
               std::to_string(line_number) + ": " + base::debug_quote(line));
  }
  // A file with only a header or only comments ends here, before try_new is called.
  if (mach.empty()) return base::Err("drag table CSV contained no data rows");
  return engine::DragTable::try_new(std::move(mach), std::move(cd));
}

base::Result<engine::DragTable, ProgramError> read_drag_deck_for_command(const std::filesystem::path& path) {
  base::Result<engine::DragTable> table = read_drag_deck(path);
  if (!table) return base::Err(ProgramError::own_message("Error: " + table.error()));
  return std::move(table).value();
}

base::Result<engine::DragTable> drag_table_from_points(std::span<const MachCdPoint> points) {
  std::vector<double> mach;
  std::vector<double> cd;
  mach.reserve(points.size());
  cd.reserve(points.size());
  for (const MachCdPoint& point : points) {
    mach.push_back(point.mach);
    cd.push_back(point.cd);
  }
  return engine::DragTable::try_new(std::move(mach), std::move(cd));
}

std::vector<engine::BcSegment> bc_segments_from_bands(std::span<const VelocityBcBand> bands) {
  std::vector<engine::BcSegment> segments;
  if (bands.empty()) return segments;
  struct Band {
    double velocity_fps;
    double bc;
  };
  std::vector<Band> sorted;
  sorted.reserve(bands.size());
  for (const VelocityBcBand& band : bands) {
    // Each velocity becomes ft/s first; for example, 800 m/s becomes about 2624.67 ft/s.
    sorted.push_back({band.velocity_mps * kBcBandFeetPerMetre, band.bc});
  }
  // Fastest first; a total order so that NaN has a place (NaN above +inf,
  // -NaN below -inf, like IEEE totalOrder).
  std::stable_sort(sorted.begin(), sorted.end(), [](const Band& a, const Band& b) {
    // Because the sort is stable, bands with equal velocities keep their input order.
    return std::strong_order(a.velocity_fps, b.velocity_fps) > 0;
  });
  const std::size_t n = sorted.size();
  segments.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    engine::BcSegment segment;
    segment.bc = sorted[k].bc;
    if (k == 0) {
      const double fastest = sorted[0].velocity_fps;
      // Example: bands at 900 and 600 m/s become 2952.76 and 1968.50 ft/s, giving segments
      // [2952.76, 5001] and [0, 2952.76]. A middle band spans from its own speed up to the next
      // faster one. A single band spans [0, max(v, 5000) + 1].
      segment.velocity_max_fps = (fastest > 5000.0 ? fastest : 5000.0) + 1.0;
      segment.velocity_min_fps = n > 1 ? fastest : 0.0;
    } else if (k < n - 1) {
      segment.velocity_min_fps = sorted[k].velocity_fps;
      segment.velocity_max_fps = sorted[k - 1].velocity_fps;
    } else {
      segment.velocity_min_fps = 0.0;
      segment.velocity_max_fps = sorted[k - 1].velocity_fps;
    }
    segments.push_back(segment);
  }
  return segments;
}

std::optional<std::vector<engine::BcSegment>> resolve_velocity_bc_segments(
    const std::optional<std::vector<engine::BcSegment>>& explicit_segments, bool use_bc_segments,
    bool is_g7, double bc, double diameter_m, double mass_kg) {
  // An explicit list wins even when it is empty and even when use_bc_segments is false.
  if (explicit_segments) return *explicit_segments;
  if (!use_bc_segments) return std::nullopt;
  // Diameter and mass are converted to inches and grains for the estimator, and its first argument
  // is passed empty.
  return engine::bc_estimation::BCSegmentEstimator::estimate_bc_segments(
      "", bc, diameter_m / base::kMetresPerInch, mass_kg / base::kKgPerGrain, is_g7 ? "G7" : "G1");
}

base::Result<engine::DragTable> drag_table_from_profile(std::span<const profiles::ProfileDragPoint> curve) {
  std::vector<MachCdPoint> points;
  points.reserve(curve.size());
  for (const profiles::ProfileDragPoint& point : curve) points.push_back({point.mach, point.cd});
  return drag_table_from_points(points);
}

std::vector<engine::BcSegment> bc_segments_from_profile(std::span<const profiles::ProfileBcSegment> bands) {
  std::vector<VelocityBcBand> converted;
  converted.reserve(bands.size());
  // The brace order follows VelocityBcBand's field order, bc first and then velocity_mps.
  for (const profiles::ProfileBcSegment& band : bands) converted.push_back({band.bc, band.velocity_mps});
  return bc_segments_from_bands(converted);
}

}  // namespace orvane::commands
