/*
 * Runs a whole solve-json v1 request and builds the success envelope. The request is first
 * resolved and converted into the engine's units, then turned into an engine input record and a
 * solver, and given any wind segments. When a zero distance is set, the solver computes the zero
 * angle and writes it into the resolved request before solving. The trajectory is then sampled at
 * the resolved interval, and a summary is built from the last sample, the world-vertical maximum
 * height and the stability factor. Any failure along the way becomes a SolveErrorV1 with a code,
 * and the finished envelope must pass its serialization check before it is returned.
 */
#include "contract/solve_v1.h"

#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "base/version.h"
#include "contract/solve_json.h"
#include "contract/solve_resolution_v1.h"
#include "contract/trajectory_observation.h"
#include "engine/atmosphere.h"
#include "engine/cli_api.h"
#include "engine/spin_drift.h"
#include "engine/trajectory_result.h"

namespace orvane::contract::solve_json {

namespace {

using Code = SolveErrorCodeV1;

// Engine failures keep the engine's message, carry the SolveFailed code and have no JSON path.
SolveErrorV1 solve_failed(const engine::OrvaneError& error) {
  return SolveErrorV1{Code::SolveFailed, error.message, {}};
}
// For failures that belong to no single request member, so the path is left empty.
SolveErrorV1 failure(Code code, std::string message) { return SolveErrorV1{code, std::move(message), {}}; }

// The engine's drag model of each contract value, indexed by DragModelV1.
constexpr engine::DragModel kEngineDragModels[] = {engine::DragModel::G1, engine::DragModel::G6, engine::DragModel::G7,
                                                   engine::DragModel::G8};
// The contract's termination of each engine reason, indexed by TerminationReason.
constexpr SolveTerminationV1 kTerminations[] = {SolveTerminationV1::MaxRange, SolveTerminationV1::GroundThreshold,
                                                SolveTerminationV1::TimeLimit, SolveTerminationV1::VelocityFloor};

// The engine units of the resolved values; the three with a failure text are
// refused when they overflow. The calibre and weight are only checked: the
// solver computes its own from the diameter and mass.
struct EngineUnits {
  // Celsius is obtained by subtracting the engine's kelvin offset from the resolved temperature.
  double temperature_c = 0;
  // Pascals to hectopascals: 101325 Pa gives 1013.25 hPa.
  double pressure_hpa = 0;
  // The fraction becomes a percentage, so 0.5 gives 50; it feeds AtmosphericConditions, while the
  // input record takes the fraction.
  double humidity_percent = 0;
  double twist_inches = 0;
  double caliber_inches = 0;
  double weight_grains = 0;
  // Set only when a latitude was supplied.
  std::optional<double> latitude_deg;
};

// Converts the resolved request into engine units and returns an error when the twist, diameter or
// mass conversion overflows.
base::Result<EngineUnits, SolveErrorV1> convert(const ResolvedRequestV1& r) {
  EngineUnits u;
  u.temperature_c = r.atmosphere.temperature_k - engine::atmosphere::kKelvinOffset;
  u.pressure_hpa = r.atmosphere.pressure_pa / 100;
  u.humidity_percent = 100 * r.atmosphere.relative_humidity;
  // For example, 0.3048 m per turn divided by metres per inch gives 12 inches per turn. A huge
  // finite twist can overflow at this division.
  u.twist_inches = r.rifle.twist_rate_m_per_turn / base::kMetresPerInch;
  if (!std::isfinite(u.twist_inches))
    return base::Err(protocol_error(Code::InvalidValue, "twist-rate conversion to inches per turn overflowed",
                              "$.rifle.twist_rate_m_per_turn"));
  u.caliber_inches = r.projectile.diameter_m / base::kMetresPerInch;
  if (!std::isfinite(u.caliber_inches))
    return base::Err(protocol_error(Code::InvalidValue, "diameter conversion to inches overflowed", "$.projectile.diameter_m"));
  u.weight_grains = r.projectile.mass_kg / base::kKgPerGrain;
  if (!std::isfinite(u.weight_grains))
    return base::Err(
        protocol_error(Code::InvalidValue, "mass conversion to grains overflowed", "$.projectile.mass_kg"));
  // Radians to degrees, only when a latitude exists.
  if (r.atmosphere.latitude_rad) u.latitude_deg = *r.atmosphere.latitude_rad * base::kDegreesPerRadian;
  return u;
}

// Copies the resolved values and converted units into the engine's input record.
engine::BallisticInputs engine_inputs(const ResolutionV1& res, const EngineUnits& u) {
  const ResolvedRequestV1& r = res.resolved;
  engine::BallisticInputs in;
  in.bc_value = r.projectile.ballistic_coefficient;
  in.bullet_mass = r.projectile.mass_kg;
  in.bullet_diameter = r.projectile.diameter_m;
  in.bullet_length = res.projectile_length_m;
  // The cast index relies on DragModelV1's order matching the table above.
  in.drag_model = kEngineDragModels[static_cast<std::size_t>(r.projectile.drag_model)];
  in.muzzle_velocity = r.rifle.muzzle_velocity_mps;
  in.sight_height = r.rifle.sight_height_m;
  in.muzzle_height = r.rifle.muzzle_height_m;
  in.twist_rate = u.twist_inches;
  in.twist_right = r.rifle.twist_direction == TwistDirectionV1::Right;
  in.muzzle_angle = r.shot.muzzle_angle_rad;
  in.target_distance = r.shot.max_range_m;
  in.azimuth_angle = r.shot.aim_azimuth_rad;
  in.shot_azimuth = r.shot.shot_azimuth_rad;
  in.shooting_angle = r.shot.shooting_angle_rad;
  in.cant_angle = r.shot.cant_angle_rad;
  in.target_height = r.shot.target_height_m;
  in.ground_threshold = r.shot.ground_threshold_m;
  in.altitude = r.atmosphere.altitude_m;
  in.temperature = u.temperature_c;
  in.pressure = u.pressure_hpa;
  // The record takes humidity as the 0 to 1 fraction; the percent form goes to
  // AtmosphericConditions in solve_v1.
  in.humidity = r.atmosphere.relative_humidity;
  in.latitude = u.latitude_deg;
  // Only constant wind is copied into the record. For segmented wind the record holds zero, and
  // the segments are handed to the solver separately.
  if (const auto* constant = std::get_if<ConstantWindV1>(&r.wind)) {
    in.wind_speed = constant->speed_mps;
    in.wind_angle = constant->direction_from_rad;
  } else {
    in.wind_speed = 0;
    in.wind_angle = 0;
  }
  // With zero sensitivity and the reference set to the station temperature, powder temperature
  // does not change the muzzle velocity.
  in.powder_temp_sensitivity = 0;
  in.powder_reference_temp = u.temperature_c;
  in.sample_interval = r.sampling.interval_m;
  // Euler clears both flags, RK45 sets both, and any other method sets only use_rk4.
  in.use_rk4 = r.solver.method != SolverMethodV1::Euler;
  in.use_adaptive_rk45 = r.solver.method == SolverMethodV1::Rk45;
  in.enable_magnus = r.effects.magnus;
  in.enable_coriolis = r.effects.coriolis;
  in.enable_spin_drift = r.effects.enhanced_spin_drift;
  // Every engine feature outside the v1 contract is switched off, so only the resolved request
  // shapes the solve.
  in.wind_shear_model = "none";
  in.powder_temp.reset();
  in.bullet_type.reset();
  in.powder_temp_curve.reset();
  in.bc_mach_table.reset();
  in.bc_segments.reset();
  in.custom_drag_table.reset();
  in.use_powder_sensitivity = false;
  in.use_bc_segments = false;
  in.enable_wind_shear = false;
  in.sample_trajectory = false;
  in.enable_pitch_damping = false;
  in.enable_precession = false;
  in.enable_aerodynamic_jump = false;
  in.use_cluster_bc = false;
  return in;
}

// Sampling interval problems and resource limits point at $.sampling.interval_m; kinds not listed
// become internal errors.
SolveErrorV1 observation_error(const TrajectoryObservationError& e) {
  using Kind = TrajectoryObservationError::Kind;
  switch (e.kind) {
    case Kind::InvalidInterval:
    case Kind::GridStall:
      return protocol_error(Code::InvalidValue, e.display(), "$.sampling.interval_m");
    case Kind::ObservationLimitExceeded:
    case Kind::ReserveFailed:
      return protocol_error(Code::ResourceLimit, e.display(), "$.sampling.interval_m");
    case Kind::NonIncreasingDistance:
      // Not a fault of the program: a shot aimed away from downrange may
      // move backwards before the wind carries it forward again, a flight
      // the engine accepts because only its last step must advance. Such
      // a flight failed as a solve, as it does when its last step reverses.
      return failure(Code::SolveFailed, e.display());
    default:
      return failure(Code::InternalError, e.display());
  }
}

// The greatest height along the world vertical over the engine's points.
base::Result<double, SolveErrorV1> maximum_height(const engine::TrajectoryResult& result, double shooting_angle_rad) {
  // Projects each point onto the world vertical through the shooting angle: at angle 0 the height
  // is just y, and at pi/2 it is x.
  const double s = std::sin(shooting_angle_rad);
  const double c = std::cos(shooting_angle_rad);
  double highest = -std::numeric_limits<double>::infinity();
  for (const engine::TrajectoryPoint& p : result.points) {
    const double h = p.position.x * s + p.position.y * c;
    if (!std::isfinite(h))
      return base::Err(
          failure(Code::InternalError, "world-vertical maximum-height projection produced a non-finite value"));
    highest = std::fmax(highest, h);
  }
  // Still minus infinity only when there were no points, because any non-finite projection has
  // already returned an error.
  if (highest == -std::numeric_limits<double>::infinity())
    return base::Err(
        failure(Code::InternalError, "trajectory contained no finite points for maximum-height calculation"));
  return highest;
}

}  // namespace

// Returns the success envelope or the first error from resolution, conversion, zeroing, solving,
// sampling, the summary or the serialization check.
base::Result<SolveSuccessV1, SolveErrorV1> solve_v1(SolveRequestV1 request) {
  base::Result<ResolutionV1, SolveErrorV1> resolved = resolve_request_v1(request);
  if (!resolved) return base::Err(std::move(resolved).error());
  ResolutionV1& res = *resolved;
  ResolvedRequestV1& r = res.resolved;

  base::Result<EngineUnits, SolveErrorV1> units = convert(r);
  if (!units) return base::Err(std::move(units).error());

  engine::BallisticInputs inputs = engine_inputs(res, *units);
  // The clone is taken before inputs is moved into the solver; the stability-factor calculation
  // later reads this copy.
  const engine::BallisticInputs inputs_as_built = inputs.clone();
  engine::WindConditions wind;
  // Without constant wind the default WindConditions is used, and the segments below supply the
  // wind instead.
  if (const auto* constant = std::get_if<ConstantWindV1>(&r.wind))
    wind = engine::WindConditions{constant->speed_mps, constant->direction_from_rad, constant->vertical_speed_mps};
  const engine::AtmosphericConditions atmosphere{units->temperature_c, units->pressure_hpa, units->humidity_percent,
                                                  r.atmosphere.altitude_m};

  engine::TrajectorySolver solver = engine::TrajectorySolver::new_with_station_atmosphere_resolution(
      std::move(inputs), wind, atmosphere, /*station_conditions_resolved=*/true);
  solver.max_range = r.shot.max_range_m;
  solver.time_step = r.solver.time_step_s;
  // Engine-unit segments from resolution are copied into the engine's segment type in the same
  // order.
  if (!res.engine_segments.empty()) {
    std::vector<engine::wind::WindSegment> segments;
    segments.reserve(res.engine_segments.size());
    for (const EngineWindSegmentV1& s : res.engine_segments)
      segments.push_back(
          engine::wind::WindSegment{s.speed_kmh, s.direction_deg, s.until_distance_m, s.vertical_speed_mps});
    solver.set_wind_segments(std::move(segments));
  }

  // Zeroing runs on the same solver, so it sees the solve's record, wind,
  // wind segments, atmosphere and time step; it leaves the angle in the record.
  if (r.shot.zero_distance_m) {
    // The computed angle is written into the resolved request, so resolved_request in the envelope
    // shows the effective muzzle angle.
    base::Result<double, engine::OrvaneError> angle =
        solver.calculate_and_set_zero_angle(*r.shot.zero_distance_m, r.shot.target_height_m);
    if (!angle) return base::Err(solve_failed(angle.error()));
    if (!std::isfinite(*angle))
      return base::Err(
          failure(Code::SolveFailed, "zero-angle calculation returned a non-finite effective muzzle angle"));
    r.shot.muzzle_angle_rad = *angle;
  }

  base::Result<engine::TrajectoryResult, engine::OrvaneError> solved = solver.solve();
  if (!solved) return base::Err(solve_failed(solved.error()));
  const engine::TrajectoryResult& result = *solved;

  // Samples at the resolved interval; the last observation is taken as the terminal state.
  auto observations = sample_observations(result, r.sampling.interval_m);
  if (!observations) return base::Err(observation_error(observations.error()));
  if (observations->empty())
    return base::Err(failure(Code::InternalError, "trajectory observation sampling returned no terminal observation"));
  const TrajectoryObservation& terminal = observations->back();

  base::Result<double, SolveErrorV1> highest = maximum_height(result, r.shot.shooting_angle_rad);
  if (!highest) return base::Err(std::move(highest).error());

  SolveSummaryV1 summary;
  summary.actual_range_m = terminal.distance_m;
  summary.maximum_height_m = *highest;
  summary.time_of_flight_s = terminal.time_s;
  summary.terminal_speed_mps = terminal.speed_mps;
  summary.terminal_energy_j = terminal.energy_j;
  // The cast index relies on TerminationReason's order matching kTerminations.
  summary.termination = kTerminations[static_cast<std::size_t>(result.termination)];
  const double sg =
      engine::spin_drift::effective_sg_from_inputs(inputs_as_built, units->temperature_c, units->pressure_hpa);
  // A negative or non-finite stability factor leaves stability_factor and spin_drift_m unset
  // instead of failing the solve.
  if (std::isfinite(sg) && sg >= 0) {
    summary.stability_factor = sg;
    if (r.effects.enhanced_spin_drift) {
      // Litz: drift in inches = 1.25 (SG + 1.2) t^1.83, to the side of the twist.
      double drift_in = 1.25 * (sg + 1.2) * std::pow(summary.time_of_flight_s, 1.83);
      // A left-hand twist puts the drift on the other side, so its sign is flipped.
      if (r.rifle.twist_direction == TwistDirectionV1::Left) drift_in = -drift_in;
      const double drift_m = drift_in * base::kMetresPerInch;
      if (!std::isfinite(drift_m))
        return base::Err(
            failure(Code::InternalError, "enhanced spin-drift summary calculation produced a non-finite value"));
      summary.spin_drift_m = drift_m;
    }
  }

  SolveSuccessV1 success;
  success.engine_version = base::kVersion;
  // r and res are moved from here on and are not read again.
  success.resolved_request = std::move(r);
  success.assumptions = std::move(res.assumptions);
  success.warnings = std::move(res.warnings);
  success.summary = summary;
  success.samples = std::move(observations).value();
  // The envelope is checked for serialization before it is returned, so a failure here is returned
  // as an error rather than a success.
  if (auto fits = success.validate_for_serialization(); !fits) return base::Err(std::move(fits).error());
  return success;
}

}  // namespace orvane::contract::solve_json
