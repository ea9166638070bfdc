// The `monte-carlo` command: the dispersion of one load, or with --wez the
// hit probability over a sweep of ranges.
//
// The options are converted to SI units (the table at the top of
// monte_carlo.cpp); the command has no atmosphere options, so the standard
// station applies. A --drag-table deck is loaded first; a bad one ends the
// command with "Error: {message}" and status 1. With --wez the sweep of
// analysis/hit_probability_sweep.h runs on the target of --target-size
// (required; its parse error is prefixed "--target-size: "), and once every
// range is done the command prints its report: `summary` a table, `full`
// JSON (SI units) and `statistics` CSV, the table and CSV in yards and mph
// under imperial units. Otherwise the Monte Carlo runner of engine/monte_carlo.h runs
// on the shot of monte_carlo_shot_inputs and the command prints, in metres
// and metres per second whatever the unit system, the mean and population
// standard deviation of the final ranges and impact velocities, the CEP, the
// shortfall and, only with --target-distance, the hit probability within
// --target-radius (0.3 m unless given): as a framed table (`summary`), JSON
// (`full`) or one CSV row (`statistics`). The runner's error is the
// command's top-level error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/hit_probability_sweep.h"
#include "base/result.h"
#include "commands/command_handlers.h"
#include "commands/command_records.h"
#include "engine/monte_carlo.h"

namespace orvane::commands {

// --target-size: "WIDTHxHEIGHT" (one 'x' or 'X') for a rectangle, or one
// number for a circle's radius, in inches (imperial) or centimetres (metric);
// every dimension positive and finite. The result is in metres; the error is
// the message that follows "--target-size: ".
base::Result<analysis::WezTargetSize> parse_target_size(std::string_view text, base::UnitSystem units);

// What the summary mode prints, over the recorded runs.
struct MonteCarloSummary {
  double mean_range_m = 0.0;
  double std_range_m = 0.0;  // population form
  double min_range_m = 0.0;  // NaN entries skipped; +inf without entries
  double max_range_m = 0.0;  // NaN entries skipped; −inf without entries
  double mean_impact_velocity_mps = 0.0;
  double std_impact_velocity_mps = 0.0;
  double min_impact_velocity_mps = 0.0;
  double max_impact_velocity_mps = 0.0;
  std::optional<double> cep_m;
  double target_shortfall_fraction = 0.0;
  std::optional<double> hit_probability;  // only with a hit radius
};

MonteCarloSummary summarize_monte_carlo(const engine::MonteCarloResults& results,
                                        std::optional<double> hit_radius_m);

std::string monte_carlo_summary_text(const MonteCarloSummary& summary, std::size_t num_sims);
std::string monte_carlo_json_text(const MonteCarloSummary& summary);
std::string monte_carlo_statistics_csv(const MonteCarloSummary& summary);

// The sweep's report. A row's dominant error source reads "n/a" without
// attribution, "none" without a dominant group, else the group's label.
std::string_view wez_source_label(const analysis::WezRow& row);
std::string wez_table_text(const analysis::WezReport& report, bool imperial);
std::string wez_csv_text(const analysis::WezReport& report, bool imperial);
std::string wez_json_text(const analysis::WezReport& report);

CommandOutcome run_monte_carlo(MonteCarlo&& args, base::UnitSystem units);

}  // namespace orvane::commands
