/*
 * Computes the Miller gyroscopic stability factor for the resolved projectile and twist, grades
 * it, searches for the twists that reach factors 1.5 and 1.0, and prints the result as a framed
 * table, CSV or JSON. run_stability resolves mass, diameter and velocity through the shared
 * table-input rule. It converts those values and the length to SI, and the twist to inches, for
 * the analysis calls. It then fills a StabilityReport that keeps the command-line values for
 * display. The three formatters read only that report, so every shown number except the searched
 * twists stays in the units the user typed.
 */
#include "commands/stability.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/report_text.h"
#include "analysis/twist_search.h"
#include "base/command_units.h"
#include "base/json_io.h"
#include "base/text_format.h"
#include "base/unit_factors.h"
#include "commands/table_inputs.h"

namespace orvane::commands {
namespace {


// Verdicts from the slowest factor up; NaN is below every bound.
struct Verdict {
  double least_factor;
  std::string_view status;
};
// Entries are scanned in order and the first bound met wins, so the 1.5 entry must come before the
// 1.0 entry. A factor of 1.2 fails 1.5, passes 1.0 and reads "Marginally Stable"; with the order
// reversed, 1.7 would also read marginal.
constexpr Verdict kVerdicts[] = {
    {kFullyStableFactor, "Fully Stable"},
    {kMarginallyStableFactor, "Marginally Stable"},
};

// Every comparison with NaN is false, so a NaN factor falls through both entries to "UNSTABLE", as
// does any factor below 1.0.
std::string_view stability_status(double factor) {
  for (const Verdict& verdict : kVerdicts) {
    if (factor >= verdict.least_factor) return verdict.status;
  }
  return "UNSTABLE";
}

// round(x × 100) ÷ 100, halves away from zero.
double rounded_to_hundredths(double value) { return std::round(value * 100.0) / 100.0; }

// Holds a reference to the parsed arguments, so a report must not outlive the Stability record it
// was built from. Length and twist rate are read through that reference rather than copied.
struct StabilityReport {
  const Stability& args;
  base::CommandUnits units;
  double mass = 0.0;      // command-line units
  double diameter = 0.0;  // command-line units
  double velocity = 0.0;  // command-line units
  double factor = 0.0;
  std::string_view status;
  double twist_for_fully_stable = 0.0;  // inches or mm per turn
  double twist_for_marginal = 0.0;

  // The entered twist is shown with no decimals and a right-hand suffix, while the searched twists
  // use one decimal and no hand.
  std::string twist_text() const {
    return units.imperial ? "1:" + base::format_fixed(args.twist_rate, 0) + "\" RH"
                          : "1:" + base::format_fixed(args.twist_rate, 0) + "mm RH";
  }
  std::string searched_twist_text(double twist) const {
    return "1:" + base::format_fixed(twist, 1) + (units.imperial ? "\"" : "mm");
  }
};

std::string stability_text(const StabilityReport& r) {
  std::string text = "\n";
  text += kFrameTop;
  text += "║         Stability Analysis            ║\n";
  text += kFrameSeparator;
  // Each label plus cell width is sized to fill one frame row, so changing a label or a width
  // needs its padding adjusted to keep the right border aligned.
  text += "║ Stability Factor (Sg):  " + fixed_cell(r.factor, 12, 2) + "  ║\n";
  text += "║ Status:              " + base::pad_left(r.status, 14) + "  ║\n";
  text += "║ Twist Rate:          " + base::pad_left(r.twist_text(), 14) + "  ║\n";
  text += "║ Min Twist (Sg=1.5):  " + base::pad_left(r.searched_twist_text(r.twist_for_fully_stable), 14) +
          "  ║\n";
  text += "║ Min Twist (Sg=1.0):  " + base::pad_left(r.searched_twist_text(r.twist_for_marginal), 14) +
          "  ║\n";
  text += "║ Bullet Length:     " + fixed_cell(r.args.length, 12, 3) +
          base::pad_left(r.units.imperial ? "\"" : "mm", 4) + "  ║\n";
  text += "║ Muzzle Velocity:     " + fixed_cell(r.velocity, 10, 0) + " " +
          base::pad_right(r.units.velocity_label(), 3) + "  ║\n";
  text += kFrameBottom;
  return text;
}

std::string stability_csv(const StabilityReport& r) {
  // The output is one header row and one data row. The status is written without quoting, since
  // the three verdict strings contain no commas or quotes.
  return "sg,status,twist_rate,min_twist_sg1.5,min_twist_sg1.0,length,velocity\n" +
         base::format_fixed(r.factor, 2) + "," + std::string(r.status) + "," +
         base::format_fixed(r.args.twist_rate, 1) + "," + base::format_fixed(r.twist_for_fully_stable, 1) +
         "," + base::format_fixed(r.twist_for_marginal, 1) + "," + base::format_fixed(r.args.length, 3) + "," +
         base::format_fixed(r.velocity, 0) + "\n";
}

std::string stability_json(const StabilityReport& r) {
  nlohmann::json json;
  // nlohmann::json's default object keeps its keys sorted, so the output order does not depend on
  // the order of insertion here.
  json["bullet_diameter"] = r.diameter;
  json["bullet_length"] = r.args.length;
  json["bullet_mass"] = r.mass;
  json["min_twist_sg_1_0"] = rounded_to_hundredths(r.twist_for_marginal);
  json["min_twist_sg_1_5"] = rounded_to_hundredths(r.twist_for_fully_stable);
  json["muzzle_velocity"] = r.velocity;
  // A NaN factor stays NaN through the rounding, and nlohmann::json serializes it as null.
  json["stability_factor"] = rounded_to_hundredths(r.factor);
  json["status"] = std::string(r.status);
  json["twist_rate"] = r.args.twist_rate;
  json["twist_rate_unit"] = r.units.imperial ? "in/turn" : "mm/turn";
  json["units"] = std::string(r.units.system_name());
  return base::json_io::write_pretty(json) + "\n";
}

}  // namespace

// A resolution error ends the command before any computation or output.
CommandOutcome run_stability(Stability&& args, base::UnitSystem system) {
  auto resolved = resolve_table_inputs(TableCommand::Stability, table_input_options(args), system);
  if (!resolved) return base::Err(std::move(resolved).error());
  const TableInputs& in = *resolved;
  const base::CommandUnits units(system);

  analysis::StabilityConditions conditions;
  conditions.mass_kg = units.mass_kg(in.mass);
  conditions.diameter_m = units.length_m(in.diameter);
  conditions.length_m = units.length_m(args.length);
  conditions.velocity_mps = units.velocity_mps(in.velocity);
  conditions.temperature_c = units.temperature_c(in.temperature);
  conditions.pressure_hpa = units.pressure_hpa(in.pressure);
  // The analysis takes the twist in inches whatever the unit system, so a metric 250 mm twist
  // becomes about 9.84 in here.
  const double twist_in = units.length_in(args.twist_rate);
  // The searched twists are multiplied by this factor for display: 1 for imperial and millimetres
  // per inch for metric. A 9.84 in result therefore shows as about 250 mm.
  const double shown_per_inch = units.imperial ? 1.0 : base::kMillimetresPerInch;

  // Aggregate initialization follows field order: args, units, then mass, diameter and velocity in
  // command-line units. The remaining fields are set below.
  StabilityReport report{args, units, in.mass, in.diameter, in.velocity};
  report.factor = analysis::miller_stability_factor(conditions, twist_in);
  report.status = stability_status(report.factor);
  report.twist_for_fully_stable =
      analysis::twist_for_target_stability(conditions, kFullyStableFactor) * shown_per_inch;
  report.twist_for_marginal =
      analysis::twist_for_target_stability(conditions, kMarginallyStableFactor) * shown_per_inch;

  // Each formatter is a lambda capturing the local report by reference, so it must be called
  // before this function returns.
  print_report(
      args.output, [&] { return stability_json(report); }, [&] { return stability_csv(report); },
      [&] { return stability_text(report); });
  return 0;
}

}  // namespace orvane::commands
