#include "analysis/wind_card.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "analysis/range_sweep.h"
#include "analysis/sampled_trajectory.h"
#include "analysis/table_shot.h"
#include "analysis/table_text.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "profiles/command_units.h"

namespace orvane::cli {
namespace {

constexpr std::size_t kColumnWidth = 10;

// The holds of one solve, one per range, in the adjustment unit.
using SpeedHolds = Result<std::vector<double>, OrvaneError>;

struct WindCardPlan {
  const WindCardRequest& request;
  CommandUnits units;
  std::vector<double> ranges;
  SampledShot shot;  // calm, SI, with the solve's span and sample interval
  double zero_angle_rad = 0.0;
};

SpeedHolds solve_holds(const WindCardPlan& plan, double angle_deg, double speed) {
  SampledShot shot = plan.shot;
  shot.wind_speed_mps = plan.units.speed_mps(speed);
  shot.wind_direction_deg = angle_deg;
  auto samples = run_sampled_trajectory(plan.request.drag_model, std::nullopt, std::nullopt, shot,
                                        plan.zero_angle_rad);
  if (!samples) return Err(std::move(samples).error());
  const double per_radian_factor = per_radian(plan.request.adjustment_unit);
  std::vector<double> holds;
  holds.reserve(plan.ranges.size());
  for (double range : plan.ranges) {
    const auto drift_m =
        range >= kSmallestAngledRange ? wind_drift_at(*samples, plan.units.distance_m(range)) : std::nullopt;
    holds.push_back(drift_m ? plan.units.distance_from_m(*drift_m) / range * per_radian_factor : 0.0);
  }
  return holds;
}

double shown_hold(double hold) { return std::fabs(hold) < kSmallestShownHold ? 0.0 : hold; }

// One card: its angle and, per range, the hold at each speed.
struct Card {
  double angle_deg = 0.0;
  std::vector<std::vector<double>> holds_by_speed;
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
    text += "│" + fixed_cell(plan.ranges[r], 9, 0) + " ";
    for (const std::vector<double>& holds : card.holds_by_speed) {
      text += "│" + fixed_cell(shown_hold(holds[r]), 9, 1) + " ";
    }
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
    text += format_fixed(plan.ranges[r], 0);
    for (const std::vector<double>& holds : card.holds_by_speed) {
      text += ',';
      text += format_fixed(shown_hold(holds[r]), 1);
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
    nlohmann::json row;
    row["range"] = plan.ranges[r];
    for (std::size_t s = 0; s < rq.wind_speeds.size(); ++s) {
      row["wind_" + format_number(rq.wind_speeds[s])] = card.holds_by_speed[s][r];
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

std::optional<double> wind_drift_at(std::span<const TrajectorySample> samples, double range_m) {
  const auto nearest = nearest_sample(samples, range_m);
  if (!nearest) return std::nullopt;
  const TrajectorySample& on = samples[*nearest];
  if (std::fabs(on.distance_m - range_m) <= kSampleOnRangeM) return on.wind_drift_m;
  const auto after = std::upper_bound(
      samples.begin(), samples.end(), range_m,
      [](double d, const TrajectorySample& sample) { return d < sample.distance_m; });
  if (after == samples.begin() || after == samples.end()) return std::nullopt;
  const TrajectorySample& before = *(after - 1);
  const double fraction = (range_m - before.distance_m) / (after->distance_m - before.distance_m);
  return before.wind_drift_m + (after->wind_drift_m - before.wind_drift_m) * fraction;
}

Result<void, WindCardError> handle_wind_card(const WindCardRequest& rq) {
  auto ranges = sweep_ranges(rq.start, rq.end, rq.step);
  if (!ranges) return Err(WindCardError(std::move(ranges).error()));
  WindCardPlan plan{rq, CommandUnits(rq.units), std::move(*ranges), {}, 0.0};

  plan.shot = sampled_shot_in_si(rq.shot, rq.units);
  auto zero = line_of_sight_zero_angle(rq.drag_model, std::nullopt, std::nullopt, plan.shot,
                                       plan.units.distance_m(rq.zero_distance));
  if (!zero) return Err(WindCardError(std::move(zero).error()));
  plan.zero_angle_rad = *zero;
  plan.shot.distance_m = kTableSolveSpanFactor * plan.units.distance_m(rq.end);
  plan.shot.sample_interval_m = plan.units.distance_m(rq.step);

  // Every (angle, speed) solve on every core; read back in card order.
  const std::size_t speeds = rq.wind_speeds.size();
  std::vector<SpeedHolds> solved(rq.wind_angles.size() * speeds, std::vector<double>{});
  run_independent_solves(solved.size(), [&](std::size_t i) {
    solved[i] = solve_holds(plan, rq.wind_angles[i / speeds], rq.wind_speeds[i % speeds]);
  });

  nlohmann::json json_cards = nlohmann::json::array();
  for (std::size_t a = 0; a < rq.wind_angles.size(); ++a) {
    Card card{rq.wind_angles[a], {}};
    for (std::size_t s = 0; s < speeds; ++s) {
      SpeedHolds& holds = solved[a * speeds + s];
      if (!holds) return Err(WindCardError(std::move(holds).error()));
      card.holds_by_speed.push_back(std::move(*holds));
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
  return {};
}

}  // namespace orvane::cli
