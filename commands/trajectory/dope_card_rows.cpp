/*
 * Turns trajectory samples at 100 yards or more into dope card rows by dividing each offset by its
 * range and scaling the result to MIL or MOA.
 */
#include "commands/trajectory/dope_card_rows.h"

#include <cmath>

#include "base/command_units.h"
#include "base/unit_factors.h"

namespace orvane::commands {
namespace {

constexpr double kRangeFloor_m = 91.44;

// Rounds to whole yards and clamps into uint32: NaN, zero and negatives give 0, and 4294967295 or
// more gives the maximum, so the cast is always in range.
std::uint32_t whole_yards(double yards) {
  double rounded = std::round(yards);  // halves away from zero
  if (!(rounded > 0.0)) return 0;
  if (rounded >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(rounded);
}

}  // namespace

std::vector<DopeCardRow> build_dope_card_rows(std::span<const engine::TrajectorySample> samples,
                                              double target_speed_mph, bool moa) {
  std::vector<DopeCardRow> rows;
  const double k = moa ? base::kTableMoaPerRadian : base::kMilPerRadian;
  for (const engine::TrajectorySample& s : samples) {
    if (!(s.distance_m >= kRangeFloor_m)) continue;  // NaN is skipped too
    const double yards = s.distance_m / base::kMetresPerYard;
    DopeCardRow row;
    // Offset over range, both in yards, times units per radian. For example, a 0.5 m drop at
    // 182.88 m (200 yd) is 0.547 yd / 200 × 1000 ≈ 2.73 MIL.
    row.drop = s.drop_m / base::kMetresPerYard / yards * k;
    row.wind = s.wind_drift_m / base::kMetresPerYard / yards * k;
    // The lead is the distance the target crosses during the time of flight, expressed as an
    // offset at that range.
    row.lead = target_speed_mph * base::kMetresPerSecondPerMph * s.time_s / base::kMetresPerYard / yards * k;
    row.range_yards = whole_yards(yards);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace orvane::commands
