// The dope card's rows: elevation, windage and moving-target lead holds at
// each sampled range of 100 yards or more, as plain offset/range ratios in MIL
// (1000 per radian) or MOA (3438 per radian).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/trajectory_result.h"

namespace orvane::commands {

struct DopeCardRow {
  double drop = 0.0;  // positive when the bullet is below the line of sight
  double wind = 0.0;  // positive to the shooter's right
  double lead = 0.0;  // for a target crossing at the card's target speed
  std::uint32_t range_yards = 0;
};

// Rows for the engine's samples at 91.44 m (100 yd) or more, in sample order.
// Reads each sample's distance, drop, wind drift and time of flight.
std::vector<DopeCardRow> build_dope_card_rows(std::span<const engine::TrajectorySample> samples,
                                              double target_speed_mph, bool moa);

}  // namespace orvane::commands
