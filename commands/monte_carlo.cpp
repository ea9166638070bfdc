// Unit conversions of the command line, to SI:
//
//   quantity                                         imperial        metric
//   --velocity, --velocity-std (m/s)                 × 0.3048        as given
//   --mass (kg)                                      × 6.479891e-05  × 0.001
//   --diameter (m)                                   × 0.0254        × 0.001
//   --wind-speed, --wind-std, --wind-vertical,
//   --wind-call-error (m/s)                          × 0.44704       as given
//   --target-distance, --target-radius, --wez-* (m)  × 0.9144        as given
//   --target-size (m)                                × 0.0254        × 0.01
//
// Angles are degrees; the runner takes radians, the sweep degrees.
#include "commands/monte_carlo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "base/unit_factors.h"
#include "commands/dispatch_messages.h"
#include "commands/drag_helpers.h"
#include "commands/report_text.h"

namespace orvane::commands {
namespace {

// Hit radius used when --target-distance is given without --target-radius; it is 0.3 m in both
// unit systems and is not converted.
constexpr double kDefaultHitRadiusM = 0.3;

// The command line's values in SI units (angles still in degrees).
struct SiValues {
  double velocity_mps;
  double velocity_std_mps;
  double mass_kg;
  double diameter_m;
  double wind_speed_mps;
  double wind_std_mps;
  double wind_vertical_mps;
  double wind_call_error_mps;
  std::optional<double> target_distance_m;
  double target_radius_m;
  double wez_start_m;
  double wez_end_m;
  double wez_step_m;
};

SiValues to_si(const MonteCarlo& a, base::UnitSystem units) {
  const base::CommandUnits u(units);
  // Value-initialized, so the optional target distance starts empty and is set only when given.
  SiValues si{};
  si.velocity_mps = u.velocity_mps(a.velocity);
  si.velocity_std_mps = u.velocity_mps(a.velocity_std);
  si.mass_kg = u.mass_kg(a.mass);
  si.diameter_m = u.length_m(a.diameter);
  si.wind_speed_mps = u.speed_mps(a.wind_speed);
  si.wind_std_mps = u.speed_mps(a.wind_std);
  si.wind_vertical_mps = u.speed_mps(a.wind_vertical);
  si.wind_call_error_mps = u.speed_mps(a.wind_call_error);
  if (a.target_distance) si.target_distance_m = u.distance_m(*a.target_distance);
  // A given radius goes through the distance conversion, while the default is already in metres.
  si.target_radius_m = a.target_radius ? u.distance_m(*a.target_radius) : kDefaultHitRadiusM;
  si.wez_start_m = u.distance_m(a.wez_start);
  si.wez_end_m = u.distance_m(a.wez_end);
  si.wez_step_m = u.distance_m(a.wez_step);
  return si;
}

// Mean and population standard deviation (NaN for no values), smallest and
// largest skipping NaN (+inf and −inf for none).
struct Spread {
  double mean, std_dev, min, max;
};
// Example: {1, 3} gives mean 2 and deviation 1, dividing by the count, not count − 1. A NaN value
// makes the mean and deviation NaN, even though fmin and fmax pass over it.
Spread spread_of(const std::vector<double>& values) {
  const double count = static_cast<double>(values.size());
  double sum = 0.0;
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  for (double v : values) {
    sum += v;
    min = std::fmin(min, v);
    max = std::fmax(max, v);
  }
  const double mean = sum / count;
  double squares = 0.0;
  for (double v : values) squares += (v - mean) * (v - mean);
  return {mean, std::sqrt(squares / count), min, max};
}

// Inner widths of the six WEZ columns. The padded cells in wez_table_text must sum to these:
// 1+10+1, 1+8+1, 1+13+1, and 1+9+1 for each share column.
constexpr std::array<std::size_t, 6> kWezColumnWidths = {12, 10, 15, 11, 11, 11};

std::string_view source_json_name(analysis::WezErrorSource source) {
  // Indexed by the enum's numeric value, so the order must follow WezErrorSource's declaration;
  // the same holds for kLabels in wez_source_label.
  static constexpr std::string_view kNames[] = {"wind_call", "mv_sd", "other"};
  return kNames[static_cast<std::size_t>(source)];
}

// The value takes an 8-wide cell, and the caller's unit_and_pad string carries the unit plus the
// spaces that reach the right border.
std::string box_value(std::string_view label, double value, int decimals, std::string_view unit_and_pad) {
  return "║ " + std::string(label) + fixed_cell(value, 8, decimals) + std::string(unit_and_pad) +
         "║\n";
}

CommandOutcome run_sweep(MonteCarlo& a, const SiValues& si, bool imperial, base::UnitSystem units,
                         std::optional<engine::DragTable> deck) {
  // Required only in sweep mode; the single-run path never reads --target-size.
  if (!a.target_size) return base::Err(ProgramError("--target-size is required with --wez (e.g. --target-size 18x30)"));
  base::Result<analysis::WezTargetSize> target = parse_target_size(*a.target_size, units);
  if (!target) return base::Err(ProgramError(target_size_error_text(target.error())));
  analysis::WezSweepRequest request;
  request.sims_per_range = a.num_sims;
  request.target = *target;
  request.drag_table = std::move(deck);
  request.muzzle_velocity_mps = si.velocity_mps;
  request.launch_angle_deg = a.angle;
  request.bc = a.bc;
  request.mass_kg = si.mass_kg;
  request.diameter_m = si.diameter_m;
  request.velocity_std_mps = si.velocity_std_mps;
  request.angle_std_deg = a.angle_std;
  request.bc_std = a.bc_std;
  request.wind_speed_std_mps = si.wind_std_mps;
  request.wind_direction_std_deg = a.wind_direction_std;
  request.wind_speed_mps = si.wind_speed_mps;
  request.wind_direction_deg = a.wind_direction;
  request.wind_vertical_mps = si.wind_vertical_mps;
  request.wind_call_error_mps = si.wind_call_error_mps;
  request.start_m = si.wez_start_m;
  request.end_m = si.wez_end_m;
  request.step_m = si.wez_step_m;
  request.cant_deg = a.cant;
  auto swept = analysis::sweep_hit_probability(request);
  // The error is either an engine error, reported as an engine failure, or a plain message turned
  // into a program error.
  if (!swept) {
    if (const auto* engine_error = std::get_if<engine::OrvaneError>(&swept.error())) {
      return base::Err(engine_failure(*engine_error));
    }
    return base::Err(ProgramError(std::get<std::string>(swept.error())));
  }
  // Summary prints a table, Full prints JSON and Statistics prints CSV, the same mapping as the
  // single run.
  switch (a.output) {
    case base::MonteCarloOutput::Summary:
      base::standard_output() << wez_table_text(*swept, imperial);
      break;
    case base::MonteCarloOutput::Full:
      base::standard_output() << base::unfiltered(wez_json_text(*swept));
      break;
    case base::MonteCarloOutput::Statistics:
      base::standard_output() << wez_csv_text(*swept, imperial);
      break;
  }
  return 0;
}

}  // namespace

base::Result<analysis::WezTargetSize> parse_target_size(std::string_view text, base::UnitSystem units) {
  // Imperial sizes are inches and metric sizes centimetres. For example, "18x30" in imperial
  // becomes a 0.4572 × 0.762 m rectangle, and "12" in metric a circle of radius 0.12 m.
  const double to_metres = units == base::UnitSystem::Imperial ? base::kMetresPerInch : base::kMetresPerCentimetre;
  const std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.empty()) return base::Err("expected a size like \"18x30\" or a single radius like \"12\"");
  // Counting both cases of the separator first lets "18x30x5" be refused before any number is
  // parsed.
  const std::size_t separators = static_cast<std::size_t>(
      std::count_if(trimmed.begin(), trimmed.end(), [](char c) { return c == 'x' || c == 'X'; }));
  // isfinite rejects NaN and infinities, and zero or negative sizes fail the second test.
  auto positive_finite = [](double v) { return std::isfinite(v) && v > 0.0; };
  if (separators == 0) {
    const std::optional<double> radius = parse_number_text(trimmed);
    if (!radius) return base::Err(base::concat({"\"", trimmed, "\" is not a number or a WIDTHxHEIGHT pair"}));
    if (!positive_finite(*radius)) {
      return base::Err("radius must be a positive, finite number, got " + base::format_number(*radius));
    }
    return analysis::WezTargetSize(analysis::WezCircle{*radius * to_metres});
  }
  if (separators > 1) {
    return base::Err(base::concat(
        {"\"", trimmed, "\" has more than one 'x' separator; expected WIDTHxHEIGHT or a single radius"}));
  }
  // Exactly one separator exists here, so the split always finds it; each side is trimmed, so "18
  // x 30" is accepted.
  const std::size_t at = trimmed.find_first_of("xX");
  const std::string_view width_text = base::trim_white_space(trimmed.substr(0, at));
  const std::string_view height_text = base::trim_white_space(trimmed.substr(at + 1));
  const std::optional<double> width = parse_number_text(width_text);
  // Width is checked before height, so only the first bad side is reported.
  if (!width) return base::Err(base::concat({"\"", width_text, "\" is not a valid width"}));
  const std::optional<double> height = parse_number_text(height_text);
  if (!height) return base::Err(base::concat({"\"", height_text, "\" is not a valid height"}));
  if (!positive_finite(*width) || !positive_finite(*height)) {
    return base::Err("width and height must be positive, finite numbers, got " + base::format_number(*width) + "x" +
               base::format_number(*height));
  }
  return analysis::WezTargetSize(analysis::WezRectangle{*width * to_metres, *height * to_metres});
}

MonteCarloSummary summarize_monte_carlo(const engine::MonteCarloResults& results,
                                        std::optional<double> hit_radius_m) {
  // Ranges and impact velocities are summarized separately; CEP, shortfall and hit probability
  // come from the results object's own methods.
  const Spread range = spread_of(results.ranges);
  const Spread velocity = spread_of(results.impact_velocities);
  MonteCarloSummary s;
  s.mean_range_m = range.mean;
  s.std_range_m = range.std_dev;
  s.min_range_m = range.min;
  s.max_range_m = range.max;
  s.mean_impact_velocity_mps = velocity.mean;
  s.std_impact_velocity_mps = velocity.std_dev;
  s.min_impact_velocity_mps = velocity.min;
  s.max_impact_velocity_mps = velocity.max;
  s.cep_m = results.target_plane_cep();
  s.target_shortfall_fraction = results.target_shortfall_fraction();
  // Left empty when no radius is given; the text then omits its line and the JSON writes null.
  if (hit_radius_m) s.hit_probability = results.hit_probability(*hit_radius_m);
  return s;
}

std::string monte_carlo_summary_text(const MonteCarloSummary& s, std::size_t num_sims) {
  std::string text(kFrameTop);
  text += "║      MONTE CARLO RESULTS               ║\n";
  text += "║      " + std::to_string(num_sims) + " simulations                   ║\n";
  text += kFrameSeparator;
  text += box_value("Mean Range:        ", s.mean_range_m, 2, " m          ");
  text += box_value("Std Dev Range:     ", s.std_range_m, 2, " m          ");
  text += box_value("Mean Impact Vel:   ", s.mean_impact_velocity_mps, 2, " m/s        ");
  text += box_value("Std Dev Velocity:  ", s.std_impact_velocity_mps, 2, " m/s        ");
  // The CEP is optional; when it is absent, an N/A line of the same width replaces it.
  if (s.cep_m) {
    text += box_value("CEP (arrivals):    ", *s.cep_m, 2, " m          ");
  } else {
    text += "║ CEP (arrivals):         N/A            ║\n";
  }
  // Fractions are shown as percentages with one decimal, e.g. 0.125 becomes 12.5 %.
  text += box_value("Target Shortfall:  ", s.target_shortfall_fraction * 100.0, 1, " %          ");
  if (s.hit_probability) {
    text += box_value("Hit Probability:   ", *s.hit_probability * 100.0, 1, " %          ");
  }
  text += kFrameBottom;
  return text;
}

std::string monte_carlo_json_text(const MonteCarloSummary& s) {
  // Absent optionals become JSON null, so the cep and hit_probability keys are always present.
  auto optional_number = [](const std::optional<double>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
  };
  // ordered_json keeps insertion order, so keys appear as written, not alphabetically as in the
  // estimate-bc and lead JSON.
  nlohmann::ordered_json json;
  json["mean_range"] = s.mean_range_m;
  json["std_range"] = s.std_range_m;
  json["mean_impact_velocity"] = s.mean_impact_velocity_mps;
  json["std_impact_velocity"] = s.std_impact_velocity_mps;
  json["cep"] = optional_number(s.cep_m);
  json["target_shortfall_fraction"] = s.target_shortfall_fraction;
  json["hit_probability"] = optional_number(s.hit_probability);
  return base::json_io::write_pretty(json) + "\n";
}

std::string monte_carlo_statistics_csv(const MonteCarloSummary& s) {
  // The order of this array must match the header names below.
  const double values[] = {s.min_range_m,
                           s.max_range_m,
                           s.mean_range_m,
                           s.std_range_m,
                           s.min_impact_velocity_mps,
                           s.max_impact_velocity_mps,
                           s.mean_impact_velocity_mps,
                           s.std_impact_velocity_mps};
  std::string text = "range_min,range_max,range_mean,range_std,vel_min,vel_max,vel_mean,vel_std\n";
  for (std::size_t i = 0; i < std::size(values); ++i) {
    // Commas go only between values, and every value gets two decimals.
    if (i > 0) text += ',';
    text += base::format_fixed(values[i], 2);
  }
  return text + "\n";
}

std::string_view wez_source_label(const analysis::WezRow& row) {
  static constexpr std::string_view kLabels[] = {"wind call", "MV SD", "other/group"};
  // Unavailable attribution wins over any dominant source; a row with no dominant source reads
  // none.
  if (row.attribution_unavailable) return "n/a";
  if (!row.dominant_error_source) return "none";
  return kLabels[static_cast<std::size_t>(*row.dominant_error_source)];
}

std::string wez_table_text(const analysis::WezReport& report, bool imperial) {
  const base::CommandUnits units(imperial ? base::UnitSystem::Imperial : base::UnitSystem::Metric);
  // Imperial speeds are converted from m/s to mph, while metric speeds stay in m/s; the unit label
  // comes from CommandUnits.
  auto speed = [&](double mps) {
    return base::format_fixed(imperial ? mps / base::kMetresPerSecondPerMph : mps, 2) + " " +
           std::string(units.speed_label());
  };
  // The two wind terms and their quadrature combination are taken from the report, not recomputed
  // here.
  std::string text = "WEZ sweep: " + std::to_string(report.num_sims_per_step) + " sims/step, wind call " +
                     speed(report.wind_call_error_mps) + " + wind std " + speed(report.wind_speed_std_mps) +
                     " (quadrature) = " + speed(report.combined_wind_speed_std_mps) + " effective\n";
  text += box_rule(kTopRule, kWezColumnWidths);
  text += "│ Range (" + base::pad_left(units.distance_label(), 2) +
          ") │  P(hit)  │ Dominant      │ Wind call │  MV SD    │ Other/grp │\n";
  text += box_rule(kMiddleRule, kWezColumnWidths);
  // Example: 0.873 at width 7 gives a seven-wide 87.3 followed by %, eight characters in all.
  auto percent = [](double fraction, std::size_t width) {
    return fixed_cell(fraction * 100.0, width, 1) + "%";
  };
  for (const analysis::WezRow& row : report.rows) {
    // Ranges are converted from metres to the command's distance unit, with one decimal.
    text += "│ " + fixed_cell(units.distance_from_m(row.range_m), 10, 1) + " │ " +
            percent(row.p_hit, 7) + " │ " + base::pad_right(wez_source_label(row), 13) + " │ " +
            percent(row.wind_call_share, 8) + " │ " + percent(row.mv_sd_share, 8) + " │ " +
            percent(row.other_share, 8) + " │\n";
  }
  text += box_rule(kBottomRule, kWezColumnWidths);
  return text;
}

std::string wez_csv_text(const analysis::WezReport& report, bool imperial) {
  const base::CommandUnits units(imperial ? base::UnitSystem::Imperial : base::UnitSystem::Metric);
  std::string text = "range,p_hit,dominant_error_source,wind_call_share,mv_sd_share,other_share\n";
  // The probability and shares stay fractions with four decimals here, not percentages; the range
  // uses two decimals in the display unit.
  for (const analysis::WezRow& row : report.rows) {
    text += base::format_fixed(units.distance_from_m(row.range_m), 2) + "," + base::format_fixed(row.p_hit, 4) + "," +
            std::string(wez_source_label(row)) + "," + base::format_fixed(row.wind_call_share, 4) + "," +
            base::format_fixed(row.mv_sd_share, 4) + "," + base::format_fixed(row.other_share, 4) + "\n";
  }
  return text;
}

std::string wez_json_text(const analysis::WezReport& report) {
  nlohmann::ordered_json target;
  // A rectangle writes width and height, otherwise the circle's radius, always in metres.
  if (const auto* box = std::get_if<analysis::WezRectangle>(&report.target_size)) {
    target["width_m"] = box->width_m;
    target["height_m"] = box->height_m;
  } else {
    target["radius_m"] = std::get<analysis::WezCircle>(report.target_size).radius_m;
  }
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const analysis::WezRow& row : report.rows) {
    nlohmann::ordered_json item;
    item["range_m"] = row.range_m;
    item["p_hit"] = row.p_hit;
    // Null when no source dominates. attribution_unavailable is written as its own field rather
    // than replacing this value, unlike the text label.
    item["dominant_error_source"] = row.dominant_error_source
                                        ? nlohmann::ordered_json(source_json_name(*row.dominant_error_source))
                                        : nlohmann::ordered_json(nullptr);
    item["wind_call_share"] = row.wind_call_share;
    item["mv_sd_share"] = row.mv_sd_share;
    item["other_share"] = row.other_share;
    item["attribution_unavailable"] = row.attribution_unavailable;
    rows.push_back(std::move(item));
  }
  nlohmann::ordered_json json;
  json["target_size"] = std::move(target);
  json["wind_speed_std_mps"] = report.wind_speed_std_mps;
  json["wind_call_error_mps"] = report.wind_call_error_mps;
  json["combined_wind_speed_std_mps"] = report.combined_wind_speed_std_mps;
  json["num_sims_per_step"] = report.num_sims_per_step;
  json["rows"] = std::move(rows);
  return base::json_io::write_pretty(json) + "\n";
}

CommandOutcome run_monte_carlo(MonteCarlo&& args, base::UnitSystem units) {
  const bool imperial = units == base::UnitSystem::Imperial;
  // Converted once and shared by the sweep and the single run.
  const SiValues si = to_si(args, units);
  std::optional<engine::DragTable> deck;
  // The drag deck is loaded before the mode split, so a bad deck fails either mode.
  if (args.drag_table) {
    auto loaded = read_drag_deck_for_command(*args.drag_table);
    if (!loaded) return base::Err(std::move(loaded).error());
    deck = std::move(loaded).value();
  }
  // Sweep mode handles everything from here; nothing below runs.
  if (args.wez) return run_sweep(args, si, imperial, units, std::move(deck));

  const engine::BallisticInputs inputs = analysis::monte_carlo_shot_inputs(
      {si.velocity_mps, args.angle * base::kRadiansPerDegree, args.bc, si.mass_kg, si.diameter_m,
       args.cant * base::kRadiansPerDegree},
      std::move(deck));
  // Wind direction becomes radians for the runner, and the vertical component is in m/s.
  const engine::WindConditions wind{si.wind_speed_mps, args.wind_direction * base::kRadiansPerDegree,
                                    si.wind_vertical_mps};
  engine::MonteCarloParams params;
  params.target_distance = si.target_distance_m;
  params.num_simulations = args.num_sims;
  params.velocity_std_dev = si.velocity_std_mps;
  params.angle_std_dev = args.angle_std * base::kRadiansPerDegree;
  params.bc_std_dev = args.bc_std;
  params.wind_speed_std_dev = si.wind_std_mps;
  params.base_wind_speed = wind.speed;
  params.base_wind_direction = wind.direction;
  // The aim wanders by half as much as the launch angle.
  params.azimuth_std_dev = args.angle_std * base::kRadiansPerDegree * 0.5;
  auto results = engine::run_monte_carlo_with_wind_and_direction_std_dev(
      inputs, wind, params, args.wind_direction_std * base::kRadiansPerDegree);
  if (!results) return base::Err(engine_failure(results.error()));

  // A hit probability is computed only with a target distance; the radius is then the given one or
  // kDefaultHitRadiusM.
  const std::optional<double> hit_radius_m =
      si.target_distance_m ? std::optional<double>(si.target_radius_m) : std::nullopt;
  const MonteCarloSummary summary = summarize_monte_carlo(*results, hit_radius_m);
  switch (args.output) {
    case base::MonteCarloOutput::Summary:
      base::standard_output() << monte_carlo_summary_text(summary, args.num_sims);
      break;
    case base::MonteCarloOutput::Full:
      base::standard_output() << base::unfiltered(monte_carlo_json_text(summary));
      break;
    case base::MonteCarloOutput::Statistics:
      base::standard_output() << monte_carlo_statistics_csv(summary);
      break;
  }
  return 0;
}

}  // namespace orvane::commands
