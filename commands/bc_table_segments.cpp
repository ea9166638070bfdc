/*
 * Builds velocity-band BC segments from correction tables. velocity_ladder filters and orders a
 * fixed ft/s list together with the muzzle velocity. ladder_segments turns each pair of neighbours
 * into a band whose BC is scaled by a multiplier sampled at the band's middle.
 * generate_bc5d_segments runs the BC5D ladder through the table manager's lookup and assembles the
 * report lines into a string instead of printing them. Its segments are set only when at least one
 * band survived.
 */
#include "commands/bc_table_segments.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/text_format.h"
#include "base/unit_factors.h"
#include "engine/stability.h"

namespace orvane::commands {
namespace {

// A factor from ft/s to the printed velocity unit, with that unit's label.
struct LadderUnit {
  double per_fps;
  std::string_view label;
};

// Metric multiplies by metres per foot, so 2500 fps prints as 762 m/s; imperial keeps ft/s
// unchanged.
LadderUnit ladder_unit(base::UnitSystem units) {
  return units == base::UnitSystem::Metric ? LadderUnit{base::kMetresPerFoot, "m/s"} : LadderUnit{1.0, "fps"};
}

}  // namespace

std::vector<double> velocity_ladder(std::span<const double> ladder_fps,
                                    std::optional<double> muzzle_velocity_fps) {
  std::vector<double> ladder;
  // Every comparison with NaN is false, so a NaN muzzle velocity rejects every value, itself
  // included, and a NaN ladder value never passes the floor.
  const auto keep = [&](double v) {
    if (v >= kLadderFloorFps && (!muzzle_velocity_fps || v <= *muzzle_velocity_fps)) {
      ladder.push_back(v);
    }
  };
  for (const double v : ladder_fps) keep(v);
  if (muzzle_velocity_fps) keep(*muzzle_velocity_fps);
  // Sorting fastest first puts equal values side by side, so unique drops a muzzle velocity equal
  // to a ladder value: 2700 with the BCCR ladder appears once.
  std::sort(ladder.begin(), ladder.end(), std::greater<>());
  ladder.erase(std::unique(ladder.begin(), ladder.end()), ladder.end());
  return ladder;
}

std::vector<engine::BcSegment> ladder_segments(const std::vector<double>& ladder_fps, double bc,
                                       const BandMultiplier& multiplier) {
  std::vector<engine::BcSegment> segments;
  // Starting at 1 pairs each value with its faster neighbour; a ladder of fewer than two values
  // gives no segments. For 2650, 2500 the middle is 2575 and the segment is {2500, 2650, bc ×
  // factor}.
  for (std::size_t i = 1; i < ladder_fps.size(); ++i) {
    const double upper = ladder_fps[i - 1];
    const double lower = ladder_fps[i];
    if (const std::optional<double> factor = multiplier((upper + lower) * 0.5)) {
      segments.push_back({lower, upper, bc * *factor});
    }
  }
  return segments;
}

std::string segment_bc_range_text(std::span<const engine::BcSegment> segments) {
  // Starting at NaN lets the first non-NaN BC seed both ends; when every BC is NaN, both ends stay
  // NaN.
  double lowest = std::numeric_limits<double>::quiet_NaN();
  double highest = std::numeric_limits<double>::quiet_NaN();
  for (const engine::BcSegment& segment : segments) {
    if (std::isnan(segment.bc)) continue;
    lowest = std::isnan(lowest) ? segment.bc : std::min(lowest, segment.bc);
    highest = std::isnan(highest) ? segment.bc : std::max(highest, segment.bc);
  }
  return base::format_fixed(lowest, 5) + " - " + base::format_fixed(highest, 5);
}

double estimated_bullet_length_in(double caliber_in, double weight_gr) {
  const double estimate_m =
      engine::stability::estimate_bullet_length_m(caliber_in * base::kMetresPerInch, weight_gr * base::kKgPerGrain);
  return estimate_m > 0.0 ? estimate_m / base::kMetresPerInch
                          : kFallbackLengthCalibers * caliber_in;
}

Bc5dSegments generate_bc5d_segments(engine::bc_table_5d::Bc5dTableManager& manager,
                                    const Bc5dSegmentRequest& request) {
  const std::vector<double> ladder = velocity_ladder(kBc5dLadderFps, request.muzzle_velocity_fps);
  // Ladder values never exceed the muzzle velocity, and the muzzle velocity itself is kept, so the
  // front is the muzzle velocity when it is at least 500, else 4000 without one; 0 only for an
  // empty ladder, which makes no bands anyway.
  const double muzzle_coordinate_fps = ladder.empty() ? 0.0 : ladder.front();
  std::vector<engine::BcSegment> segments =
      ladder_segments(ladder, request.bc, [&](double middle_fps) -> std::optional<double> {
        auto multiplier = manager.lookup(request.caliber_in, request.drag_type, request.weight_gr,
                                         request.bc, muzzle_coordinate_fps, middle_fps);
        // A failed lookup yields nothing, so ladder_segments leaves that band out.
        if (!multiplier) return std::nullopt;
        return *multiplier;
      });

  Bc5dSegments result;
  const std::string caliber_text = base::format_fixed(request.caliber_in, 3) + "\"";
  // Only the warning is returned; segments stays absent.
  if (segments.empty()) {
    result.report = "Warning: No BC5D table data found for caliber " + caliber_text + "\n";
    return result;
  }
  // The length is used only in the report text, never in the lookups.
  const double length_in = request.bullet_length_in.value_or(
      estimated_bullet_length_in(request.caliber_in, request.weight_gr));
  std::string& report = result.report;
  report += "BC5D Table: Generated " + std::to_string(segments.size()) +
            " velocity-dependent BC segments\n";
  report += "BC5D Table: " + caliber_text + " caliber, " + base::format_fixed(request.weight_gr, 1) +
            "gr, " + base::format_fixed(length_in, 3) + "\" length (" +
            (request.length_from_user ? "user" : "est") + "; not a lookup axis)\n";
  report +=
      "BC5D Table: BC range " + segment_bc_range_text(segments) + " across velocity envelope\n";
  if (request.ladder_units) {
    const LadderUnit unit = ladder_unit(*request.ladder_units);
    report += "BC5D Table: segment ladder (velocities in " + std::string(unit.label) +
              "; paste as arguments):\n";
    for (const engine::BcSegment& segment : segments) {
      const double lower = segment.velocity_min_fps * unit.per_fps;
      double upper = segment.velocity_max_fps * unit.per_fps;
      // The pasted band must rise, whatever the unit conversion did to it.
      if (!(lower < upper)) upper = std::nextafter(lower, std::numeric_limits<double>::infinity());
      report += "  --bc-segment " + base::format_number(lower) + ":" + base::format_number(upper) + ":" +
                base::format_fixed(segment.bc, 5) + "\n";
    }
  }
  // Set only here, after the report is written, so the absent state means no band was made.
  result.segments = std::move(segments);
  return result;
}

}  // namespace orvane::commands
