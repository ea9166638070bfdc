// Velocity-band BC segments from BC correction tables, shared by the
// commands that read those tables (`trajectory`, `true-velocity`).
//
// A velocity ladder keeps the values of a fixed list (ft/s) that are at
// least 500 and not above the muzzle velocity, with the muzzle velocity
// itself, fastest first and without repeats; a muzzle velocity that is not a
// number keeps nothing. Each pair of neighbours a > b becomes the segment
// [b, a) whose BC is the given BC times the table's multiplier at the
// band's middle (a + b) / 2.
//
// generate_bc5d_segments walks the BC5D ladder (4000 … 500 ft/s, plus the
// muzzle velocity when given) through a Bc5dTableManager, with the highest
// ladder value as the muzzle-velocity coordinate of every lookup. A lookup
// that fails leaves its band out; when no band is left it gives no segments
// and a warning. Its report lines are returned, not printed, so that each
// caller decides where they go (both commands write them to standard error).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/value_enums.h"
#include "engine/bc_table_5d.h"
#include "engine/cli_api.h"

namespace orvane::commands {

inline constexpr double kLadderFloorFps = 500.0;

// The ladder of the BCCR correction table, below the muzzle velocity.
inline constexpr std::array<double, 26> kBcTableLadderFps = {
    2700, 2500, 2300, 2100, 2000, 1900, 1800, 1700, 1600, 1500, 1400, 1350, 1300,
    1250, 1200, 1150, 1100, 1050, 1000, 950,  900,  850,  800,  700,  600,  500};

// The ladder of the BC5D tables.
inline constexpr std::array<double, 29> kBc5dLadderFps = {
    4000, 3500, 3000, 2700, 2500, 2300, 2100, 2000, 1900, 1800, 1700, 1600, 1500, 1400, 1350,
    1300, 1250, 1200, 1150, 1100, 1050, 1000, 950,  900,  850,  800,  700,  600,  500};

std::vector<double> velocity_ladder(std::span<const double> ladder_fps,
                                    std::optional<double> muzzle_velocity_fps);

// The multiplier at the middle of a band, or nothing when the table has
// no answer (the band is then left out).
using BandMultiplier = std::function<std::optional<double>(double middle_fps)>;

// One segment per pair of ladder neighbours, fastest first.
std::vector<engine::BcSegment> ladder_segments(const std::vector<double>& ladder_fps, double bc,
                                       const BandMultiplier& multiplier);

// "{lowest:.5} - {highest:.5}" over the segments' BCs, ignoring NaN; "NaN -
// NaN" when every BC is NaN.
std::string segment_bc_range_text(std::span<const engine::BcSegment> segments);

// A bullet length for the tables' reports when none is known: the solid
// cylinder estimate of engine::stability::estimate_bullet_length_m, else 3.5
// calibers.
inline constexpr double kFallbackLengthCalibers = 3.5;
double estimated_bullet_length_in(double caliber_in, double weight_gr);

// What generate_bc5d_segments is told about the shot.
struct Bc5dSegmentRequest {
  std::string_view drag_type;  // "G1" or "G7"
  double caliber_in = 0.0;
  double bc = 0.0;
  double weight_gr = 0.0;
  std::optional<double> muzzle_velocity_fps;  // absent: the whole ladder, 4000 as muzzle coordinate
  std::optional<double> bullet_length_in;     // absent: estimated for the report
  bool length_from_user = false;              // reported as "user", else "est"
  std::optional<base::UnitSystem> ladder_units;     // print the ladder as --bc-segment arguments
};

struct Bc5dSegments {
  std::optional<std::vector<engine::BcSegment>> segments;  // absent when no band could be made
  std::string report;  // the lines for standard error, each ending in a line feed
};

Bc5dSegments generate_bc5d_segments(engine::bc_table_5d::Bc5dTableManager& manager,
                                    const Bc5dSegmentRequest& request);

}  // namespace orvane::commands
