/*
 * Sends the shot of a finished TrajectoryConfig to the online calculation service and prints the
 * answer, optionally beside a local solve. run_online_trajectory checks Terms of Service consent,
 * builds the request through online_trajectory_request and sends it with an ApiClient. If the
 * request fails, the command either ends or, with --offline-fallback, runs run_trajectory instead.
 * With --compare it also calls local_comparison_solve, which reuses trajectory_inputs_from_config
 * and estimate_twist_inches from the local run so that both columns describe the same shot. The
 * caller's optional zero distance decides the zero used by both the request and the comparison.
 */
#include "commands/trajectory/trajectory_online.h"

#include <cmath>

#include "base/std_streams.h"
#include "base/unit_factors.h"
#include "commands/dispatch_messages.h"
#include "commands/online_support.h"
#include "commands/trajectory/online_display.h"
#include "online/tos_consent.h"

namespace orvane::commands {
namespace {

// 100 yd × 0.9144 m/yd = 91.44 m; both defaults are in metres because the request and the solver
// take metres whatever the display units.
constexpr double kDefaultImperialZeroM = 91.44;  // 100 yd
constexpr double kDefaultMetricZeroM = 100.0;

// Imperial runs zero at 100 yd and metric runs at 100 m, both returned in metres.
double default_zero_m(base::UnitSystem units) {
  return units == base::UnitSystem::Imperial ? kDefaultImperialZeroM : kDefaultMetricZeroM;
}

// The local half of --compare: the shot the local report would solve, zeroed
// at the request's default distance when no zero was known. Its solve's
// failure shows as "error" rows; a zero that cannot be found ends the command.
base::Result<std::optional<engine::TrajectoryResult>, ProgramError> local_comparison_solve(
    const TrajectoryConfig& config, bool zero_known) {
  // Uses the same twist as the local report, so a shot without --twist-rate gets the stability
  // module's default twist rather than none.
  engine::BallisticInputs inputs = trajectory_inputs_from_config(config, estimate_twist_inches(config));
  // The config holds the wind direction in degrees, and the solver takes radians, as in
  // run_trajectory.
  const engine::WindConditions wind{config.wind_speed, config.wind_direction * base::kRadiansPerDegree,
                                    config.wind_vertical};
  const engine::AtmosphericConditions atmosphere{config.temperature, config.pressure, config.humidity, config.altitude};
  // The station values are the local report's own (typed values kept, only
  // defaults replaced by the standard atmosphere), so the solver takes them
  // as they stand, as the local report's solver does: otherwise a typed
  // 59 °F and 29.92 inHg at altitude would be replaced here and the local
  // column would not be the local result.
  const bool resolved = config.station_conditions_resolved;
  // With no known zero, a separate solver built from inputs.clone() finds the muzzle angle that
  // meets the sight line at the default distance. The sight line is bore_height + sight_height
  // above the ground, and `inputs` itself is kept for the final solve.
  if (!zero_known) {
    auto zero =
        engine::TrajectorySolver::new_with_station_atmosphere_resolution(inputs.clone(), wind, atmosphere, resolved);
    auto angle = zero.calculate_and_set_zero_angle(default_zero_m(config.units),
                                                   config.bore_height + config.sight_height);
    // A zero that cannot be found ends the command with the engine's failure, unlike a failed
    // final solve below.
    if (!angle) return base::Err(engine_failure(angle.error()));
    // The found angle replaces the angle that trajectory_inputs_from_config took from
    // config.angle.
    inputs.muzzle_angle = *angle;
  }
  auto solver =
      engine::TrajectorySolver::new_with_station_atmosphere_resolution(std::move(inputs), wind, atmosphere, resolved);
  // Range and step are taken from the config, as in run_trajectory, so the local column samples
  // the same flight.
  solver.max_range = config.max_range;
  solver.time_step = config.time_step;
  auto solved = solver.solve();
  // A failed solve is not an error here: the empty optional becomes a null pointer for
  // write_api_comparison.
  if (!solved) return std::optional<engine::TrajectoryResult>();
  return std::optional<engine::TrajectoryResult>(std::move(solved).value());
}

}  // namespace

// Mass is multiplied by kGramsPerKilogram, so the config's kilograms go out as grams. The wind
// direction goes out still in degrees, unlike the local solver's radians. Ignoring ground impact
// sends a ground threshold of minus infinity.
base::Result<online::TrajectoryRequest> online_trajectory_request(const Trajectory& args,
                                                                  const TrajectoryConfig& config,
                                                                  std::optional<double> zero_distance_m) {
  auto builder = online::TrajectoryRequestBuilder()
                     .bc_value(config.bc)
                     .bc_type(config.drag_model == base::DragModelArg::G7 ? "G7" : "G1")
                     .bullet_mass(config.mass * base::kGramsPerKilogram)
                     .muzzle_velocity(config.velocity)
                     .target_distance(config.max_range)
                     .zero_distance(zero_distance_m.value_or(default_zero_m(config.units)))
                     .wind_speed(config.wind_speed)
                     .wind_angle(config.wind_direction)
                     .temperature(config.temperature)
                     .pressure(config.pressure)
                     .humidity(config.humidity)
                     .altitude(config.altitude)
                     .shooting_angle(config.shooting_angle)
                     .bullet_diameter(config.diameter)
                     .ground_threshold(config.ignore_ground_impact ? -INFINITY : 0.0)
                     .trajectory_step(config.sample_interval)
                     .wind_shear_model(std::string(base::value_name(args.wind_shear_model)))
                     .weather_zone_interpolation(args.weather_zone_interpolation)
                     .enable_weather_zones(args.enable_weather_zones)
                     .enable_3d_weather(args.enable_3d_weather);
  auto built = std::move(builder).build();
  // The builder's error is turned into text by api_request_error_text.
  if (!built) return base::Err(api_request_error_text(built.error()));
  online::TrajectoryRequest request = std::move(built).value();
  // These four fields are set on the built request rather than through the builder; longitude
  // comes from args, not from the config.
  request.latitude = config.latitude;
  request.longitude = args.longitude;
  request.shot_direction = config.shot_direction;
  request.twist_rate = config.twist_rate;
  return request;
}

CommandOutcome run_online_trajectory(const Trajectory& args, const TrajectoryConfig& config,
                                     std::optional<double> zero_distance_m) {
  // A consent check that itself fails only warns and goes on, while an explicit refusal (a false
  // value) ends the command before any request is sent.
  auto consent = online::ensure_tos_accepted();
  if (!consent) {
    base::standard_error() << "Warning: Could not verify TOS acceptance: " << consent.error() << '\n'
                     << "Proceeding with online mode...\n";
  } else if (!*consent) {
    return base::Err(ProgramError("Cannot use --online without accepting Terms of Service."));
  }

  auto request = online_trajectory_request(args, config, zero_distance_m);
  if (!request) return base::Err(ProgramError(request.error()));
  warn_if_plain_http(args.api_url);
  const online::ApiClient client(args.api_url, args.api_timeout);
  auto response = client.calculate_trajectory(*request);
  if (!response) {
    // The fallback prints the local report in the configured format, and the command succeeds
    // exactly when that local run does.
    if (args.offline_fallback) {
      warn_api_fallback(response.error());
      auto run = run_trajectory(config);
      if (!run) return base::Err(std::move(run).error());
      return 0;
    }
    return base::Err(ProgramError::own_message(
        "Error: API request failed: " + response.error().display() +
        "\nHint: Use --offline-fallback to use local calculation on API failure"));
  }

  // Without --compare, the outcome of display_api_trajectory_result is the command's outcome.
  if (!args.compare) {
    return display_api_trajectory_result(base::standard_output(), *response, config.output, config.units,
                                         config.full);
  }
  // The progress line goes to standard error so that standard output holds only the comparison.
  base::standard_error() << "Running comparison between local and API calculations...\n\n";
  // has_value() tells the local solve whether config.angle already holds a zero; otherwise it
  // zeros at the same default distance that the request got through value_or.
  auto local = local_comparison_solve(config, zero_distance_m.has_value());
  if (!local) return base::Err(std::move(local).error());
  // Passes the local result, or nullptr when its solve failed, together with the sight-line height
  // bore_height + sight_height.
  write_api_comparison(base::standard_output(), *response, local->has_value() ? &**local : nullptr,
                       config.bore_height + config.sight_height, config.units);
  return 0;
}

}  // namespace orvane::commands
