#include "analysis/wind_card.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "analysis/range_sweep.h"
#include "analysis/sampled_trajectory.h"
#include "analysis/table_shot.h"
#include "analysis/table_text.h"
#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"

namespace orvane::cli {
namespace {

constexpr std::size_t kColumnWidth = 10;

// The holds of one solve, one per range, in the adjustment unit (none
// where the path does not reach), and where the path ended.
struct SpeedHolds {
  std::vector<std::optional<double>> holds;
  PathEnd end;
};
using SolvedHolds = Result<SpeedHolds, OrvaneError>;

struct WindCardPlan {
  const WindCardRequest& request;
  CommandUnits units;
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
  if (!path) return Err(std::move(path).error());
  const double per_radian_factor = per_radian(plan.request.adjustment_unit);
  SpeedHolds solved{{}, path->end};
  solved.holds.reserve(plan.ranges.size());
  for (std::size_t r = 0; r < plan.ranges.size(); ++r) {
    const std::optional<TrajectorySample>& sample = path->at_range[r];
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

// One card: its angle and, per speed, the hold at each range.
struct Card {
  double angle_deg = 0.0;
  std::vector<std::vector<std::optional<double>>> holds_by_speed;

  // A range no speed reaches gets no row.
  bool has_row(std::size_t r) const {
    return std::any_of(holds_by_speed.begin(), holds_by_speed.end(),
                       [r](const auto& holds) { return holds[r].has_value(); });
  }
};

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

std::string card_text(const WindCardPlan& plan, const Card& card) {
  const WindCardRequest& rq = plan.request;
  const CommandUnits& units = plan.units;
  const std::size_t columns = 1 + rq.wind_speeds.size();
  std::string text = "\nWind Card (zero: " + format_fixed(rq.zero_distance, 0) + " " +
                     std::string(units.distance_label()) + ", " +
                     std::string(adjustment_label(rq.adjustment_unit));
  if (rq.default_angle) {
    text += ", full-value crosswind)\n";
  } else {
    text += ") — wind angle " + format_number(card.angle_deg) +
            "° (wind-FROM: 0=head, 90=right, 180=tail, 270=left)\n";
  }
  text += box_rule(kTopRule, columns, kColumnWidth);
  text += "│Range (" + pad_left(units.distance_label(), 2) + ")";
  for (double speed : rq.wind_speeds) {
    text += "│" + pad_left(format_number(speed) + " " + std::string(units.speed_label()), 9) + " ";
  }
  text += "│\n";
  text += box_rule(kMiddleRule, columns, kColumnWidth);
  for (std::size_t r = 0; r < plan.ranges.size(); ++r) {
    if (!card.has_row(r)) continue;
    text += "│" + table_cell(plan.ranges[r], 9, 0) + " ";
    for (const auto& holds : card.holds_by_speed) text += "│" + table_cell(holds[r], 9, 1) + " ";
    text += "│\n";
  }
  text += box_rule(kBottomRule, columns, kColumnWidth);
  return text;
}

std::string card_csv(const WindCardPlan& plan, const Card& card, bool first_card) {
  const WindCardRequest& rq = plan.request;
  const CommandUnits& units = plan.units;
  std::string text;
  if (!rq.default_angle) {
    if (!first_card) text += "\n";
    text += "# wind_angle=" + format_number(card.angle_deg) + "\n";
  }
  text += "range_" + std::string(units.distance_label());
  for (double speed : rq.wind_speeds) {
    text += ",wind_" + format_number(speed) + "_" + std::string(units.speed_label());
  }
  text += "\n";
  for (std::size_t r = 0; r < plan.ranges.size(); ++r) {
    if (!card.has_row(r)) continue;
    text += table_number(plan.ranges[r], 0);
    for (const auto& holds : card.holds_by_speed) {
      text += ',';
      text += table_csv_field(holds[r], 1);
    }
    text += "\n";
  }
  return text;
}

nlohmann::json card_json(const WindCardPlan& plan, const Card& card) {
  const WindCardRequest& rq = plan.request;
  const CommandUnits& units = plan.units;
  nlohmann::json data = nlohmann::json::array();
  for (std::size_t r = 0; r < plan.ranges.size(); ++r) {
    if (!card.has_row(r)) continue;
    nlohmann::json row;
    row["range"] = plan.ranges[r];
    for (std::size_t s = 0; s < rq.wind_speeds.size(); ++s) {
      const std::optional<double>& hold = card.holds_by_speed[s][r];
      row["wind_" + format_number(rq.wind_speeds[s])] = hold ? nlohmann::json(*hold) : nlohmann::json();
    }
    data.push_back(std::move(row));
  }
  nlohmann::json object;
  object["adjustment_unit"] = std::string(adjustment_label(rq.adjustment_unit));
  if (rq.default_angle) object["crosswind"] = "full-value (90°)";
  object["data"] = std::move(data);
  object["distance_unit"] = std::string(units.distance_label());
  if (!rq.default_angle) object["wind_angle"] = card.angle_deg;
  object["wind_speeds"] = rq.wind_speeds;
  object["wind_unit"] = std::string(units.speed_label());
  object["zero_distance"] = rq.zero_distance;
  return object;
}

}  // namespace

Result<void, WindCardError> handle_wind_card(const WindCardRequest& rq) {
  auto ranges = sweep_ranges(rq.start, rq.end, rq.step);
  if (!ranges) return Err(WindCardError(std::move(ranges).error()));
  WindCardPlan plan{rq, CommandUnits(rq.units), std::move(*ranges), {}, {}, 0.0};
  plan.ranges_m = ranges_in_m(plan.ranges, plan.units);

  plan.shot = sampled_shot_in_si(rq.shot, rq.units);
  auto zero = line_of_sight_zero_angle(rq.drag_model, std::nullopt, std::nullopt, plan.shot,
                                       plan.units.distance_m(rq.zero_distance));
  if (!zero) return Err(WindCardError(std::move(zero).error()));
  plan.zero_angle_rad = *zero;
  plan.shot.distance_m = kTableSolveSpanFactor * plan.units.distance_m(rq.end);
  plan.shot.sample_interval_m = plan.units.distance_m(rq.step);

  // Every (angle, speed) solve on every core; read back in card order.
  const std::size_t speeds = rq.wind_speeds.size();
  std::vector<SolvedHolds> solved(rq.wind_angles.size() * speeds, SpeedHolds{});
  run_independent_solves(solved.size(), [&](std::size_t i) {
    solved[i] = solve_holds(plan, rq.wind_angles[i / speeds], rq.wind_speeds[i % speeds]);
  });

  nlohmann::json json_cards = nlohmann::json::array();
  EarliestEnd earliest;
  for (std::size_t a = 0; a < rq.wind_angles.size(); ++a) {
    Card card{rq.wind_angles[a], {}};
    for (std::size_t s = 0; s < speeds; ++s) {
      SolvedHolds& holds = solved[a * speeds + s];
      if (!holds) return Err(WindCardError(std::move(holds).error()));
      earliest.consider(plan, *holds, rq.wind_speeds[s], card.angle_deg);
      card.holds_by_speed.push_back(std::move(holds->holds));
    }
    switch (rq.output) {
      case OutputFormat::Json:
        json_cards.push_back(card_json(plan, card));
        break;
      case OutputFormat::Csv:
        standard_output() << card_csv(plan, card, a == 0);
        break;
      case OutputFormat::Table:
      case OutputFormat::Pdf:
        standard_output() << card_text(plan, card);
        break;
    }
  }
  if (rq.output == OutputFormat::Json) {
    const nlohmann::json& document = json_cards.size() == 1 ? json_cards[0] : json_cards;
    standard_output() << json_io::write_pretty(document) << "\n";
  }
  if (earliest.end) {
    const std::string trajectory = "the trajectory in a " + format_number(earliest.speed) + " " +
                                   std::string(plan.units.speed_label()) + " wind from " +
                                   format_number(earliest.angle_deg) + "°";
    standard_error() << path_end_note(trajectory, *earliest.end, plan.units,
                                      "holds beyond it are left out");
  }
  return {};
}

}  // namespace orvane::cli
