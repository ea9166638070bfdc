/*
 * Finds the maximum point-blank range. run_mpbr resolves the table inputs into an SI sampled shot
 * and bisects the zero distance between bounds that depend on the unit system. For each trial
 * zero, maximum_ordinate gives the highest point above the line of sight, and that height is
 * compared with half the vital zone. The chosen zero is then solved once more over a longer span,
 * and find_crossings reads that path. The last successful trial's ordinate and the crossings go
 * into an MpbrReport, which stays in metres until the text, CSV and JSON writers convert it for
 * printing.
 */
#include "commands/mpbr.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/sampled_trajectory.h"
#include "analysis/table_shot.h"
#include "base/command_units.h"
#include "base/json_io.h"
#include "base/text_format.h"
#include "commands/dispatch_messages.h"
#include "commands/report_text.h"
#include "commands/table_inputs.h"

namespace orvane::commands {
namespace {

// Bisection bounds for the zero distance in metres; the imperial pair are exact yard conversions,
// so each unit system searches between its own round numbers.
constexpr double kImperialLowestZeroM = 45.72;   // 50 yd
constexpr double kImperialLongestZeroM = 1828.8;  // 2000 yd
constexpr double kMetricLowestZeroM = 50.0;
constexpr double kMetricLongestZeroM = 2000.0;
constexpr double kCentimetresPerMetre = 100.0;
constexpr double kSmallestOrdinateM = 0.001;  // below it the ordinate is read with drop's sign
// With this many samples or fewer, find_crossings keeps the drop's sign instead of probing a third
// of the way out.
constexpr std::size_t kFewestSamplesForSignCheck = 10;

// A height above the line of sight (positive upward) and the distance where it occurs, both in
// metres; a path that never rises leaves both at 0.
struct Ordinate {
  double height_m = 0.0;
  double distance_m = 0.0;
};

// The highest point above the line of sight. A path that never rises 1 mm
// above it is read with the samples' own sign instead.
Ordinate maximum_ordinate(std::span<const engine::TrajectorySample> samples) {
  // Starts at {0, 0}, so only heights strictly above zero replace it, and an empty span returns
  // {0, 0}.
  Ordinate highest;
  for (const engine::TrajectorySample& s : samples) {
    if (-s.drop_m > highest.height_m) highest = {-s.drop_m, s.distance_m};
  }
  // The second pass compares against whatever the first pass left. For example, drops of +0.02 m
  // at 100 m that never go negative give 0.02 m at 100 m.
  if (highest.height_m < kSmallestOrdinateM) {
    for (const engine::TrajectorySample& s : samples) {
      if (s.drop_m > highest.height_m) highest = {s.drop_m, s.distance_m};
    }
  }
  return highest;
}

// Each distance stays 0 when its crossing is not found. Velocity and energy are taken from the
// sample just past the point-blank crossing and are not interpolated.
struct Crossings {
  double near_zero_m = 0.0;
  double far_zero_m = 0.0;
  double point_blank_m = 0.0;
  double impact_velocity_mps = 0.0;
  double impact_energy_j = 0.0;
};

Crossings find_crossings(std::span<const engine::TrajectorySample> samples, double half_zone_m) {
  Crossings found;
  const std::size_t n = samples.size();
  // With fewer than two samples there is no segment to interpolate, so every field stays zero.
  if (n < 2) return found;
  // Which way is up: with more than 10 samples, a path above the line of
  // sight a third of the way out (a negative drop there) is read with its
  // heights negated; a shorter path keeps the drop's sign.
  const bool flip = n > kFewestSamplesForSignCheck && samples[n / 3].drop_m < 0.0;
  auto height = [&](const engine::TrajectorySample& s) { return flip ? -s.drop_m : s.drop_m; };
  bool near_found = false;
  bool far_found = false;
  // Each adjacent pair is visited once, in order. The far zero is only sought after the near zero
  // and the point-blank range only after the far zero, so each is the first crossing past the
  // previous one.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double d0 = samples[i].distance_m;
    const double d1 = samples[i + 1].distance_m;
    const double y0 = height(samples[i]);
    const double y1 = height(samples[i + 1]);
    // This is the first rise through the line of sight whose far end lies beyond 5 m, so an
    // earlier crossing is skipped. Linear interpolation: at 20 to 21 m with heights -0.01 and 0.01
    // it gives 20 - 1 × (-0.01) / 0.02 = 20.5 m.
    if (!near_found && y0 <= 0.0 && y1 > 0.0 && d1 > kNearZeroMinDistanceM) {
      found.near_zero_m = d0 - (d1 - d0) * y0 / (y1 - y0);
      near_found = true;
    }
    // This is the first drop from above the line to on or below it. Heights 0.02 and -0.02 between
    // 200 and 201 m give 200 + 1 × 0.02 / 0.04 = 200.5 m.
    if (near_found && !far_found && y0 > 0.0 && y1 <= 0.0) {
      found.far_zero_m = d0 + (d1 - d0) * y0 / (y0 - y1);
      far_found = true;
    }
    // point_blank_m == 0.0 means not yet found. With a half zone of 0.1 m and heights -0.08 and
    // -0.12 at 300 to 301 m, the result is 300 + 1 × (-0.02) / (-0.04) = 300.5 m.
    if (far_found && found.point_blank_m == 0.0 && y1 < -half_zone_m) {
      found.point_blank_m = d0 + (d1 - d0) * (-half_zone_m - y0) / (y1 - y0);
      found.impact_velocity_mps = samples[i + 1].velocity_mps;
      found.impact_energy_j = samples[i + 1].energy_j;
    }
  }
  return found;
}

// Every value is in metres except vital_zone, which keeps the user's inches or centimetres and is
// printed back as entered.
struct MpbrReport {
  base::CommandUnits units;
  double vital_zone = 0.0;  // as given
  double optimal_zero_m = 0.0;
  Ordinate ordinate;
  Crossings crossings;

  // Expressed in the vital zone's unit (inches or centimetres), not in the distance unit.
  double ordinate_display() const {
    return units.imperial ? ordinate.height_m / base::kMetresPerInch
                          : ordinate.height_m * kCentimetresPerMetre;
  }
  std::string ordinate_label() const { return units.imperial ? "in" : "cm"; }
  std::string distance_label() const { return std::string(units.distance_label()); }
};

// Each line is a label, a six-wide value and a padded unit between frame bars. The max-ordinate
// line is built by hand because it carries two values with their own units.
std::string mpbr_text(const MpbrReport& r) {
  const base::CommandUnits& u = r.units;
  const std::string distance = base::pad_right(u.distance_label(), 14);
  auto line = [](std::string_view label, double value, const std::string& unit) {
    return "║  " + std::string(label) + fixed_cell(value, 6, 0) + " " + unit + "║\n";
  };
  std::string text = "\nMPBR Analysis (vital zone: " + base::format_fixed(r.vital_zone, 1) + " " +
                     r.ordinate_label() + ")\n";
  text += kFrameTop;
  text += line("MPBR:            ", u.distance_from_m(r.crossings.point_blank_m), distance);
  text += line("Optimal zero:    ", u.distance_from_m(r.optimal_zero_m), distance);
  text += line("Near zero:       ", u.distance_from_m(r.crossings.near_zero_m), distance);
  text += line("Far zero:        ", u.distance_from_m(r.crossings.far_zero_m), distance);
  text += "║  Max ordinate:    " + fixed_cell(r.ordinate_display(), 6, 1) + " " +
          r.ordinate_label() + " at " + base::format_fixed(u.distance_from_m(r.ordinate.distance_m), 0) +
          " " + r.distance_label() + "  ║\n";
  text += line("Impact velocity: ", u.velocity_from_mps(r.crossings.impact_velocity_mps),
               base::pad_right(u.velocity_label(), 14));
  text += line("Impact energy:   ", u.energy_from_j(r.crossings.impact_energy_j),
               base::pad_right(u.energy_label(), 14));
  text += kFrameBottom;
  return text;
}

// Distances and the ordinate are written to one decimal, velocity and energy to whole numbers, and
// each row names its own unit.
std::string mpbr_csv(const MpbrReport& r) {
  const base::CommandUnits& u = r.units;
  const std::string distance = r.distance_label();
  std::string text = "metric,value,unit\n";
  auto row = [&](std::string_view name, double value, int decimals, std::string_view unit) {
    text += std::string(name) + "," + base::format_fixed(value, decimals) + "," + std::string(unit) + "\n";
  };
  row("mpbr", u.distance_from_m(r.crossings.point_blank_m), 1, distance);
  row("optimal_zero", u.distance_from_m(r.optimal_zero_m), 1, distance);
  row("near_zero", u.distance_from_m(r.crossings.near_zero_m), 1, distance);
  row("far_zero", u.distance_from_m(r.crossings.far_zero_m), 1, distance);
  row("max_ordinate", r.ordinate_display(), 1, r.ordinate_label());
  row("max_ordinate_distance", u.distance_from_m(r.ordinate.distance_m), 1, distance);
  row("impact_velocity", u.velocity_from_mps(r.crossings.impact_velocity_mps), 0, u.velocity_label());
  row("impact_energy", u.energy_from_j(r.crossings.impact_energy_j), 0, u.energy_label());
  return text;
}

// nlohmann::json objects keep their keys sorted, so output order does not follow insertion order.
// Values are not rounded here, unlike in the text and CSV.
std::string mpbr_json(const MpbrReport& r) {
  const base::CommandUnits& u = r.units;
  nlohmann::json json;
  json["far_zero"] = u.distance_from_m(r.crossings.far_zero_m);
  json["impact_energy"] = u.energy_from_j(r.crossings.impact_energy_j);
  json["impact_energy_unit"] = std::string(u.energy_label());
  json["impact_velocity"] = u.velocity_from_mps(r.crossings.impact_velocity_mps);
  json["impact_velocity_unit"] = std::string(u.velocity_label());
  json["max_ordinate"] = r.ordinate_display();
  json["max_ordinate_unit"] = r.ordinate_label();
  json["max_ordinate_distance"] = u.distance_from_m(r.ordinate.distance_m);
  json["mpbr"] = u.distance_from_m(r.crossings.point_blank_m);
  json["mpbr_unit"] = r.distance_label();
  json["near_zero"] = u.distance_from_m(r.crossings.near_zero_m);
  json["optimal_zero"] = u.distance_from_m(r.optimal_zero_m);
  json["vital_zone"] = r.vital_zone;
  json["vital_zone_unit"] = r.ordinate_label();
  return base::json_io::write_pretty(json) + "\n";
}

}  // namespace

CommandOutcome run_mpbr(Mpbr&& args, base::UnitSystem system) {
  auto resolved = resolve_table_inputs(TableCommand::Mpbr, table_input_options(args), system);
  // An input-resolution error is returned as is, before any solving.
  if (!resolved) return base::Err(std::move(resolved).error());
  const TableInputs& in = *resolved;
  const base::CommandUnits units(system);

  analysis::SampledShot shot = analysis::sampled_shot_in_si(
in.shot(args.humidity, args.altitude), system);
  shot.sample_interval_m = kMpbrSampleIntervalM;
  // The vital zone is a diameter in inches (imperial) or centimetres (metric). For example, 8 in
  // is 0.2032 m, giving an allowed rise and fall of 0.1016 m.
  const double half_zone_m =
      (units.imperial ? args.vital_zone * base::kMetresPerInch : args.vital_zone * base::kMetresPerCentimetre) * 0.5;

  // The zero's angle and the samples of its path out to `span_factor` × it.
  auto solve_zeroed = [&](double zero_m, double span_factor)
      -> base::Result<std::vector<engine::TrajectorySample>, engine::OrvaneError> {
    // Each call zeroes the unchanged shot and lengthens only a copy, so trials do not affect one
    // another.
    auto angle = analysis::line_of_sight_zero_angle(in.drag_model, std::nullopt, std::nullopt, shot, zero_m);
    if (!angle) return base::Err(std::move(angle).error());
    analysis::SampledShot span = shot;
    span.distance_m = span_factor * zero_m;
    return analysis::run_sampled_trajectory(in.drag_model, std::nullopt, std::nullopt, span, *angle);
  };

  // optimal_zero_m stays 0 until some trial succeeds.
  MpbrReport report{units, args.vital_zone, 0.0, {}, {}};
  double low = units.imperial ? kImperialLowestZeroM : kMetricLowestZeroM;
  double high = units.imperial ? kImperialLongestZeroM : kMetricLongestZeroM;
  // A rise above half the zone means the zero is too far, so the upper bound moves in; a smaller
  // rise moves the lower bound out. The first metric trial is (50 + 2000) / 2 = 1025 m.
  for (int trial = 0; trial < kMaxMpbrTrials; ++trial) {
    const double mid = (low + high) / 2.0;
    auto samples = solve_zeroed(mid, kMpbrTrialSpanFactor);
    if (!samples) {
      // A failed zeroing or solve is treated like a rise that is too high.
      high = mid;
      continue;
    }
    report.optimal_zero_m = mid;
    report.ordinate = maximum_ordinate(*samples);
    if (std::fabs(report.ordinate.height_m - half_zone_m) < kMpbrOrdinateToleranceM) break;
    if (report.ordinate.height_m > half_zone_m) {
      high = mid;
    } else {
      low = mid;
    }
  }

  // Twice the zero distance, so the path reaches past the far zero to where it falls below the
  // zone. Here the engine error goes through engine_failure.
  auto final_samples = solve_zeroed(report.optimal_zero_m, kMpbrFinalSpanFactor);
  if (!final_samples) return base::Err(engine_failure(final_samples.error()));
  report.crossings = find_crossings(*final_samples, half_zone_m);

  // Each format is built inside a lambda handed to print_report, which chooses among them by
  // args.output.
  print_report(
      args.output, [&] { return mpbr_json(report); }, [&] { return mpbr_csv(report); },
      [&] { return mpbr_text(report); });
  return 0;
}

}  // namespace orvane::commands
