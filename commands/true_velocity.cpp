#include "commands/true_velocity.h"

#include <optional>
#include <string_view>
#include <utility>

#include "analysis/multi_observation_truing.h"
#include "analysis/velocity_truing.h"
#include "base/command_units.h"
#include "base/std_streams.h"
#include "base/unit_factors.h"
#include "commands/bc_table_segments.h"
#include "commands/online_support.h"
#include "commands/true_velocity_fit_report.h"
#include "commands/true_velocity_report.h"
#include "online/api_client.h"
#include "online/tos_consent.h"
#include "profiles/unit_converter.h"

namespace orvane::commands {
namespace {

// The command's values in imperial units.
struct ImperialValues {
  analysis::TruingShot shot;
  double range_yd = 0.0;
  std::optional<double> chrono_velocity_fps;
};

ImperialValues imperial_values(const TrueVelocity& args, double temperature, double pressure) {
  const base::CommandUnits u(args.units);
  ImperialValues v;
  v.shot.drag_model = args.drag_model;
  // Grams to grains by the exact grain, not the rounded 15.4324 of mass_gr:
  // the truing's weight is defined that way.
  v.shot.weight_gr = u.imperial ? args.mass : args.mass / base::kGramsPerGrain;
  v.shot.diameter_in = u.length_in(args.diameter);
  v.shot.zero_distance_yd = u.distance_yd(args.zero_distance);
  v.shot.sight_height_in = u.length_in(args.sight_height.value_or(u.default_sight_height()));
  v.shot.temperature_f = u.temperature_f(temperature);
  v.shot.pressure_inhg = u.pressure_inhg(pressure);
  v.shot.humidity_percent = args.humidity;
  v.shot.altitude_ft = u.altitude_ft(args.altitude);
  v.range_yd = u.distance_yd(args.range);
  if (args.chrono_velocity) v.chrono_velocity_fps = u.velocity_fps(*args.chrono_velocity);
  return v;
}

// Velocity-band BC segments from the caliber's BC5D table in --bc-table-dir,
// else downloaded with --bc-table-auto (never forced); none without either,
// when the download fails (it warns) or when the table gives no band.
std::optional<std::vector<engine::BcSegment>> bc5d_segments(const TrueVelocity& args,
                                                            const analysis::TruingShot& shot) {
  const auto source = bc5d_source(args.bc_table_dir, args.bc_table_auto, args.bc_table_url,
                                   /*force_refresh=*/false, shot.diameter_in);
  if (!source) return std::nullopt;
  engine::bc_table_5d::Bc5dTableManager manager = bc5d_manager(*source, shot.diameter_in);
  Bc5dSegmentRequest request;
  request.drag_type = shot.drag_model == base::DragModelArg::G7 ? "G7" : "G1";
  request.caliber_in = shot.diameter_in;
  request.bc = args.bc;
  request.weight_gr = shot.weight_gr;
  request.bullet_length_in = args.bullet_length;
  request.length_from_user = args.bullet_length.has_value();
  Bc5dSegments generated = generate_bc5d_segments(manager, request);
  base::standard_error() << generated.report;
  return std::move(generated.segments);
}

ProgramError top_level(const analysis::TruingError& error) {
  return ProgramError::with_debug_form(error.debug_form());
}

// What the velocity truing report shows of a found velocity, the local
// bisection's or the service's (the two name their fields alike), without
// the adjustment pair and the BC table flag.
template <class Found>
VelocityTruingDisplay truing_display(const Found& found, const TrueVelocity& args) {
  const base::CommandUnits units(args.units);
  VelocityTruingDisplay display;
  display.velocity_unit = units.velocity_label();
  display.confidence = found.confidence;
  display.iterations = found.iterations;
  display.effective_velocity = units.velocity_from_fps(found.effective_velocity_fps);
  display.final_error_mil = found.final_error_mil;
  display.calculated_drop_mil = found.calculated_drop_mil;
  display.measured_drop_mil = args.measured_drop;
  display.imperial = units.imperial;
  return display;
}

// The local result as the velocity truing report shows it.
VelocityTruingDisplay local_display(const analysis::LocalTrueVelocityResult& result,
                                    const ImperialValues& values, const TrueVelocity& args) {
  VelocityTruingDisplay display = truing_display(result, args);
  if (values.chrono_velocity_fps) {
    const double adjustment_fps = result.effective_velocity_fps - *values.chrono_velocity_fps;
    display.velocity_adjustment_fps = adjustment_fps;
    display.adjustment_percent = adjustment_fps / *values.chrono_velocity_fps * 100.0;
  }
  display.used_bc_table = values.shot.bc_segments.has_value();
  return display;
}

// The service's answer as the velocity truing report shows it: its own
// adjustment pair, and never a BC table (the service was not given one).
VelocityTruingDisplay online_display(const online::TrueVelocityResponse& response, const TrueVelocity& args) {
  VelocityTruingDisplay display = truing_display(response, args);
  display.velocity_adjustment_fps = response.velocity_adjustment_fps;
  display.adjustment_percent = response.adjustment_percent;
  display.used_bc_table = false;
  return display;
}

// The question for the service: the values the local bisection would get.
online::TrueVelocityRequest online_request(const TrueVelocity& args, const ImperialValues& values) {
  online::TrueVelocityRequest request;
  request.measured_drop_mil = args.measured_drop;
  request.range_yd = values.range_yd;
  request.bc = args.bc;
  request.drag_model = args.drag_model == base::DragModelArg::G7 ? "G7" : "G1";
  request.weight_gr = values.shot.weight_gr;
  request.caliber = values.shot.diameter_in;
  request.zero_range_yd = values.shot.zero_distance_yd;
  request.chrono_velocity_fps = values.chrono_velocity_fps;
  request.altitude_ft = values.shot.altitude_ft;
  request.temperature_f = values.shot.temperature_f;
  request.pressure_inhg = values.shot.pressure_inhg;
  request.humidity = values.shot.humidity_percent;
  request.sight_height_in = values.shot.sight_height_in;
  request.use_bc_enhancement = true;
  return request;
}

// One observation asked of the online service, after the consent; with
// --offline-fallback a failed request is computed locally instead.
CommandOutcome true_velocity_online(const TrueVelocity& args, const ImperialValues& values) {
  if (!online::check_tos_accepted()) {
    auto accepted = online::prompt_tos_acceptance();
    if (!accepted) return base::Err(ProgramError(accepted.error()));
    if (!*accepted) {
      return base::Err(
          ProgramError::own_message("Cannot use online features without accepting Terms of Service."));
    }
  }
  const online::TrueVelocityRequest request = online_request(args, values);
  warn_if_plain_http(args.api_url);
  const online::ApiClient client(args.api_url, args.api_timeout);
  base::standard_error() << "Calculating effective velocity via API...\n";
  auto response = client.true_velocity(request);
  if (response) return display_true_velocity_result(online_display(*response, args), args.output);
  if (!args.offline_fallback) {
    return base::Err(ProgramError::own_message(
        "API Error: " + response.error().display() +
        "\nHint: Use --offline for local calculation or --offline-fallback for automatic fallback"));
  }
  warn_api_fallback(response.error());
  auto result = analysis::calculate_true_velocity_local(values.shot, args.measured_drop, values.range_yd, args.bc);
  if (!result) {
    return base::Err(
        ProgramError::own_message("Error: Fallback calculation also failed: " + result.error().message()));
  }
  return display_true_velocity_result(local_display(*result, values, args), args.output);
}

// Several observations, always fitted locally.
CommandOutcome true_velocity_fit(const TrueVelocity& args, const ImperialValues& values) {
  const bool imperial = args.units == base::UnitSystem::Imperial;
  auto observations =
      analysis::read_truing_observations(args.observed, args.measured_drop, values.range_yd, imperial);
  if (!observations) return base::Err(top_level(analysis::TruingError(std::move(observations).error())));
  base::standard_error() << "Fitting " << observations->size() << " observations (joint MV+BC calibration)...\n";
  const analysis::TruingContext context(values.shot, args.drop_unit);
  auto report = analysis::fit_multi_observation_truing(context, std::move(*observations), args.bc);
  if (!report) return base::Err(top_level(report.error()));
  return display_multi_truing_result(*report, args.drop_unit, imperial, values.chrono_velocity_fps,
                                     args.output);
}

}  // namespace

CommandOutcome run_true_velocity(TrueVelocity&& args, base::UnitSystem /*units: args.units holds it*/) {
  const bool several_observations = !args.observed.empty();

  // A single observation is checked before anything else: an unusable one
  // would otherwise still produce a velocity and status 0.
  if (!several_observations) {
    const double range_yd = base::CommandUnits(args.units).distance_yd(args.range);
    if (auto checked = analysis::check_single_observation(range_yd, args.measured_drop); !checked) {
      return base::Err(ProgramError(checked.error()));
    }
  }

  auto temperature = profiles::UnitConverter::resolve_temperature(args.temperature, args.units);
  if (!temperature) return base::Err(ProgramError(temperature.error()));
  auto pressure = profiles::UnitConverter::resolve_pressure(args.pressure, args.units);
  if (!pressure) return base::Err(ProgramError(pressure.error()));
  ImperialValues values = imperial_values(args, *temperature, *pressure);
  values.shot.bc_segments = bc5d_segments(args, values.shot);

  if (several_observations) return true_velocity_fit(args, values);

  if (!args.offline) return true_velocity_online(args, values);

  base::standard_error() << "Calculating effective velocity locally...\n";
  auto result = analysis::calculate_true_velocity_local(values.shot, args.measured_drop, values.range_yd,
                                              args.bc);
  if (!result) {
    return base::Err(ProgramError::own_message("Error: Local calculation failed: " + result.error().message()));
  }
  return display_true_velocity_result(local_display(*result, values, args), args.output);
}

}  // namespace orvane::commands
