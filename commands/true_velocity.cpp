#include "commands/true_velocity.h"

#include <optional>
#include <string_view>
#include <utility>

#include "analysis/multi_observation_truing.h"
#include "analysis/velocity_truing.h"
#include "analysis/velocity_truing_report.h"
#include "base/std_streams.h"
#include "commands/unit_factors.h"
#include "profiles/unit_converter.h"

namespace orvane::cli {
namespace {

// Command-line metric units per imperial unit, besides those of unit_factors.h.
constexpr double kGramsPerGrain = 0.06479891;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kDefaultSightHeightIn = 2.0;
constexpr double kDefaultSightHeightMm = 50.0;

// The BC5D options, in the order they are named when refused.
constexpr std::string_view kBc5dOptions[] = {"bc_table_dir", "bc_table_auto", "bc_table_url"};

// The command's values in imperial units.
struct ImperialValues {
  TruingShot shot;
  double range_yd = 0.0;
  std::optional<double> chrono_velocity_fps;
};

ImperialValues imperial_values(const TrueVelocity& args, double temperature, double pressure) {
  const bool imperial = args.units == UnitSystem::Imperial;
  auto from_metric = [imperial](double value, double metric_per_imperial) {
    return imperial ? value : value / metric_per_imperial;
  };
  ImperialValues v;
  v.shot.drag_model = args.drag_model;
  v.shot.weight_gr = from_metric(args.mass, kGramsPerGrain);
  v.shot.diameter_in = from_metric(args.diameter, kMillimetresPerInch);
  v.shot.zero_distance_yd = from_metric(args.zero_distance, kMetresPerYard);
  v.shot.sight_height_in = from_metric(
      args.sight_height.value_or(imperial ? kDefaultSightHeightIn : kDefaultSightHeightMm),
      kMillimetresPerInch);
  v.shot.temperature_f = imperial ? temperature : temperature * 9.0 / 5.0 + 32.0;
  v.shot.pressure_inhg = from_metric(pressure, kHpaPerInHg);
  v.shot.humidity_percent = args.humidity;
  v.shot.altitude_ft = from_metric(args.altitude, kMetresPerFoot);
  v.range_yd = from_metric(args.range, kMetresPerYard);
  if (args.chrono_velocity) v.chrono_velocity_fps = from_metric(*args.chrono_velocity, kMetresPerFoot);
  return v;
}

bool bc5d_option_given(const TrueVelocity& args, std::string_view id) {
  if (id == "bc_table_dir") return args.bc_table_dir.has_value();
  if (id == "bc_table_auto") return args.bc_table_auto;
  return args.typed.contains(id);
}

// "Error: --bc-table-dir: ..." for the first BC5D option given, or nothing.
std::optional<std::string> unavailable_bc5d_option(const TrueVelocity& args) {
  for (std::string_view id : kBc5dOptions) {
    if (!bc5d_option_given(args, id)) continue;
    std::string flag = "--" + std::string(id);
    for (char& c : flag) c = c == '_' ? '-' : c;
    return "Error: " + flag + ": BC5D tables are not available in this build yet.";
  }
  return std::nullopt;
}

ProgramError top_level(const TruingError& error) {
  return ProgramError::with_debug_form(error.debug_form());
}

// The local result as the velocity truing report shows it.
VelocityTruingDisplay local_display(const LocalTrueVelocityResult& result,
                                    const ImperialValues& values, const TrueVelocity& args) {
  const bool imperial = args.units == UnitSystem::Imperial;
  VelocityTruingDisplay display;
  display.velocity_unit = imperial ? "fps" : "m/s";
  if (values.chrono_velocity_fps) {
    const double adjustment_fps = result.effective_velocity_fps - *values.chrono_velocity_fps;
    display.velocity_adjustment_fps = adjustment_fps;
    display.adjustment_percent = adjustment_fps / *values.chrono_velocity_fps * 100.0;
  }
  display.confidence = result.confidence;
  display.iterations = result.iterations;
  display.effective_velocity =
      imperial ? result.effective_velocity_fps : result.effective_velocity_fps * kMetresPerFoot;
  display.final_error_mil = result.final_error_mil;
  display.calculated_drop_mil = result.calculated_drop_mil;
  display.measured_drop_mil = args.measured_drop;
  display.imperial = imperial;
  display.used_bc_table = values.shot.bc_segments.has_value();
  return display;
}

}  // namespace

CommandOutcome run_true_velocity(TrueVelocity&& args, UnitSystem /*units: args.units holds it*/) {
  const bool imperial = args.units == UnitSystem::Imperial;
  const bool several_observations = !args.observed.empty();

  // A single observation is checked before anything else: an unusable one
  // would otherwise still produce a velocity and status 0.
  if (!several_observations) {
    const double range_yd = imperial ? args.range : args.range / kMetresPerYard;
    if (auto checked = check_single_observation(range_yd, args.measured_drop); !checked) {
      return Err(ProgramError(checked.error()));
    }
  }

  auto temperature = UnitConverter::resolve_temperature(args.temperature, args.units);
  if (!temperature) return Err(ProgramError(temperature.error()));
  auto pressure = UnitConverter::resolve_pressure(args.pressure, args.units);
  if (!pressure) return Err(ProgramError(pressure.error()));
  const ImperialValues values = imperial_values(args, *temperature, *pressure);

  if (auto refused = unavailable_bc5d_option(args)) {
    standard_error() << *refused << '\n';
    return 1;
  }

  if (several_observations) {
    MultiTruingRequest request;
    request.observed_texts = args.observed;
    request.drop_unit = args.drop_unit;
    request.shot = values.shot;
    request.chrono_velocity_fps = values.chrono_velocity_fps;
    request.measured_drop = args.measured_drop;
    request.range_yd = values.range_yd;
    request.bc = args.bc;
    request.imperial = imperial;
    request.output = args.output;
    if (auto fitted = run_multi_observation_truing(request); !fitted) {
      return Err(top_level(fitted.error()));
    }
    return 0;
  }

  if (!args.offline) {
    standard_error() << "Error: true-velocity with a single observation asks the online "
                        "calculation service, which is not available in this build yet.\n"
                        "Hint: Use --offline to compute the effective velocity locally.\n";
    return 1;
  }

  standard_error() << "Calculating effective velocity locally...\n";
  auto result = calculate_true_velocity_local(values.shot, args.measured_drop, values.range_yd,
                                              args.bc);
  if (!result) {
    standard_error() << "Error: Local calculation failed: " << result.error().message() << '\n';
    return 1;
  }
  display_true_velocity_result(local_display(*result, values, args), args.output);
  return 0;
}

}  // namespace orvane::cli
