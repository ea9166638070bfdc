#include "analysis/wind_card.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "analysis/range_sweep.h"
#include "analysis/sampled_trajectory.h"
#include "analysis/table_shot.h"
#include "base/command_units.h"

namespace orvane::analysis {
namespace {

// The holds of one solve, one per range, in the adjustment unit (none
// where the path does not reach), and where the path ended.
struct SpeedHolds {
  std::vector<std::optional<double>> holds;
  PathEnd end;
};
using SolvedHolds = base::Result<SpeedHolds, engine::OrvaneError>;

struct WindCardPlan {
  const WindCardRequest& request;
  base::CommandUnits units;
  std::vector<double> ranges;
  std::vector<double> ranges_m;
  SampledShot shot;  // calm, SI, with the solve's span and sample interval
  double zero_angle_rad = 0.0;
};

SolvedHolds solve_holds(const WindCardPlan& plan, double angle_deg, double speed) {
  SampledShot shot = plan.shot;
  shot.wind_speed_mps = plan.units.speed_mps(speed);
  shot.wind_direction_deg = angle_deg;
  auto path = run_trajectory_at_ranges(plan.request.drag_model, std::nullopt, std::nullopt, shot,
                                       plan.zero_angle_rad, plan.ranges_m);
  if (!path) return base::Err(std::move(path).error());
  const double per_radian_factor = base::per_radian(plan.request.adjustment_unit);
  SpeedHolds solved{{}, path->end};
  solved.holds.reserve(plan.ranges.size());
  for (std::size_t r = 0; r < plan.ranges.size(); ++r) {
    const std::optional<engine::TrajectorySample>& sample = path->at_range[r];
    const double range = plan.ranges[r];
    if (!sample) {
      solved.holds.emplace_back();
    } else if (range < kSmallestAngledRange) {
      solved.holds.emplace_back(0.0);
    } else {
      solved.holds.emplace_back(plan.units.distance_from_m(sample->wind_drift_m) / range *
                                per_radian_factor);
    }
  }
  return solved;
}

// The end the note names: the nearest among the paths that leave a hold
// out past their end, the first in card and speed order on a tie.
struct EarliestEnd {
  std::optional<PathEnd> end;
  double speed = 0.0;
  double angle_deg = 0.0;

  void consider(const WindCardPlan& plan, const SpeedHolds& solved, double speed_here,
                double angle_here) {
    bool left_out_past_end = false;
    for (std::size_t r = 0; r < plan.ranges.size(); ++r) {
      // Not reached and not before the muzzle: beyond the end.
      if (!solved.holds[r] && plan.ranges_m[r] >= 0.0) left_out_past_end = true;
    }
    if (!left_out_past_end || (end && end->distance_m <= solved.end.distance_m)) return;
    end = solved.end;
    speed = speed_here;
    angle_deg = angle_here;
  }
};

}  // namespace

bool WindCardHolds::has_row(std::size_t r) const {
  return std::any_of(holds_by_speed.begin(), holds_by_speed.end(),
                     [r](const auto& holds) { return holds[r].has_value(); });
}

base::Result<WindCards, engine::OrvaneError> solve_wind_cards(const WindCardRequest& rq, std::vector<double> ranges) {
  WindCardPlan plan{rq, base::CommandUnits(rq.units), std::move(ranges), {}, {}, 0.0};
  plan.ranges_m = ranges_in_m(plan.ranges, plan.units);

  plan.shot = sampled_shot_in_si(rq.shot, rq.units);
  auto zero = line_of_sight_zero_angle(rq.drag_model, std::nullopt, std::nullopt, plan.shot,
                                       plan.units.distance_m(rq.zero_distance));
  if (!zero) return base::Err(std::move(zero).error());
  plan.zero_angle_rad = *zero;
  plan.shot.distance_m = kTableSolveSpanFactor * plan.units.distance_m(rq.end);
  plan.shot.sample_interval_m = plan.units.distance_m(rq.step);

  // Every (angle, speed) solve on every core; read back in card order.
  const std::size_t speeds = rq.wind_speeds.size();
  std::vector<SolvedHolds> solved(rq.wind_angles.size() * speeds, SpeedHolds{});
  run_independent_solves(solved.size(), [&](std::size_t i) {
    solved[i] = solve_holds(plan, rq.wind_angles[i / speeds], rq.wind_speeds[i % speeds]);
  });

  WindCards cards;
  EarliestEnd earliest;
  for (std::size_t a = 0; a < rq.wind_angles.size(); ++a) {
    WindCardHolds card{rq.wind_angles[a], {}};
    for (std::size_t s = 0; s < speeds; ++s) {
      SolvedHolds& holds = solved[a * speeds + s];
      if (!holds) {
        cards.failure = std::move(holds).error();
        cards.ranges = std::move(plan.ranges);
        return cards;
      }
      earliest.consider(plan, *holds, rq.wind_speeds[s], card.angle_deg);
      card.holds_by_speed.push_back(std::move(holds->holds));
    }
    cards.cards.push_back(std::move(card));
  }
  if (earliest.end) cards.earliest_end = WindCardPathEnd{*earliest.end, earliest.speed, earliest.angle_deg};
  cards.ranges = std::move(plan.ranges);
  return cards;
}

}  // namespace orvane::analysis
