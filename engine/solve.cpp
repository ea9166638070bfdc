// TrajectorySolver::solve: one flight from the muzzle to the first boundary
// it crosses (max range, ground threshold or 100 s).
//
// The loop records a point at the start of every pass, tracks Mach
// transitions, pitch damping and the angular motion, takes one step with the
// chosen integrator and checks the new state. The final state (beyond the
// boundary) is interpolated onto the boundary afterwards; samples and spin
// drift are added to the finished path. The solver is only read. The force
// model is prepared once per flight (derivatives::ForceModel).
//
// TrajectorySolver::solve_points_through flies the same loop for a zeroing
// trial but ends it at the first recorded point past a distance.

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "base/unit_factors.h"
#include "engine/atmosphere.h"
#include "engine/cli_api.h"
#include "engine/integrators.h"
#include "engine/pitch_damping.h"
#include "engine/precession_nutation.h"
#include "engine/solve_validation.h"
#include "engine/spin_drift.h"
#include "engine/terminal_endpoint.h"
#include "engine/trajectory_result.h"
#include "engine/trajectory_sampling.h"

namespace orvane::engine {
namespace {

using integrators::FlightState;

enum class Integrator { SemiImplicitEuler, RungeKutta4, DormandPrince };

Integrator integrator_of(const BallisticInputs& in) {
  if (!in.use_rk4) return Integrator::SemiImplicitEuler;
  return in.use_adaptive_rk45 ? Integrator::DormandPrince : Integrator::RungeKutta4;
}

constexpr double kTransonicUpperMach = 1.2;
constexpr double kSonicMach = 1.0;
constexpr double kPitchDampingLowMach = 0.8;
// The angular-motion model's fixed inputs.
constexpr double kBasePitchDamping = -8.0;
constexpr double kNutationDampingRatio = 0.05;
constexpr double kInitialPitchYawRad = 0.001;
// Spin drift: k·t^1.83 inches, k = 1.25·(Sg + 1.2).
constexpr double kSpinDriftExponent = 1.83;

// The launch direction and start point of a (possibly canted) rifle.
struct Launch {
  FlightState state;
  std::optional<AerodynamicJump> jump;
};

Launch launch_of(const TrajectorySolver& solver) {
  const BallisticInputs& in = solver.inputs;
  const double cant = in.cant_angle;
  const double sight = in.sight_height;
  Launch launch;
  // A canted rifle turns the bore about the line of sight.
  launch.state.position = {0.0, in.muzzle_height + sight * (1.0 - std::cos(cant)),
                           -sight * std::sin(cant)};
  double elevation = in.muzzle_angle;
  double azimuth = in.azimuth_angle;
  if (cant != 0.0) {
    elevation = in.muzzle_angle * std::cos(cant) - in.azimuth_angle * std::sin(cant);
    azimuth = in.muzzle_angle * std::sin(cant) + in.azimuth_angle * std::cos(cant);
  }
  launch.jump = solver.aerodynamic_jump_components();
  if (launch.jump) {
    elevation += launch.jump->vertical_jump_moa / aerodynamic_jump::kAerodynamicJumpMoaPerRadian;
    azimuth += launch.jump->horizontal_jump_moa / aerodynamic_jump::kAerodynamicJumpMoaPerRadian;
  }
  const double v = in.muzzle_velocity;
  launch.state.velocity = {v * std::cos(elevation) * std::cos(azimuth), v * std::sin(elevation),
                           v * std::cos(elevation) * std::sin(azimuth)};
  return launch;
}

// Points a flight of this solver is expected to record, to size the list
// once: the flight time to max range at a conservative mean speed over the
// step of the integrator, bounded by the point limit.
std::size_t expected_point_count(const TrajectorySolver& solver, Integrator integrator) {
  const double mean_speed = 0.5 * solver.inputs.muzzle_velocity;
  double flight_s = solver.max_range / mean_speed;
  if (!(flight_s > 0.0) || flight_s > terminal_endpoint::kTimeLimitS)
    flight_s = terminal_endpoint::kTimeLimitS;
  const double step = integrator == Integrator::DormandPrince ? integrators::kDpMaxStepS
                                                             : solver.time_step;
  const double count = flight_s / step + 16.0;
  // Very long fixed-step flights grow the list past this in a few doublings
  // rather than holding megabytes a short flight never uses.
  const double cap = std::fmin(static_cast<double>(solver.max_points) + 1.0, 32768.0);
  return static_cast<std::size_t>(std::fmin(count, cap));  // both operands are finite and positive
}

// Tracks what the loop remembers about Mach number, pitch damping and the
// angular motion across passes.
struct FlightTracking {
  std::vector<double> transonic_distances;
  bool crossed_transonic_upper = false;
  bool crossed_sonic = false;
  std::optional<double> previous_mach;

  double min_pitch_damping = std::numeric_limits<double>::infinity();
  std::optional<double> transonic_mach;

  std::optional<AngularState> angular_state;
  double max_yaw = 0.0;
  double max_precession = 0.0;

  void note_mach(double mach, double x) {
    if (previous_mach && std::isfinite(*previous_mach) && std::isfinite(mach)) {
      if (!crossed_transonic_upper && *previous_mach >= kTransonicUpperMach &&
          mach < kTransonicUpperMach) {
        crossed_transonic_upper = true;
        transonic_distances.push_back(x);
      }
      if (!crossed_sonic && *previous_mach >= kSonicMach && mach < kSonicMach) {
        crossed_sonic = true;
        transonic_distances.push_back(x);
      }
    }
    previous_mach = mach;
  }

  void note_pitch_damping(double mach, const PitchDampingCoefficients& c) {
    if (!transonic_mach && mach > kPitchDampingLowMach && mach < kTransonicUpperMach)
      transonic_mach = mach;
    min_pitch_damping = std::fmin(min_pitch_damping, c.at_mach(mach));
  }

  // The angular motion, when tracked, starts at a small pitch and yaw.
  void start_angular_motion() {
    AngularState start;
    start.pitch_angle = kInitialPitchYawRad;
    start.yaw_angle = kInitialPitchYawRad;
    angular_state = start;
  }

  // One step of the tracked angular motion over dt_s from t_s, at the
  // speed and Mach number of the pass, in the station air.
  void step_angular_motion(const TrajectorySolver& solver, double station_density_kg_m3,
                           double speed, double mach, double t_s, double dt_s) {
    if (!angular_state) return;
    const BallisticInputs& in = solver.inputs;
    const double spin_rate = in.twist_rate > 0.0 ? 2.0 * std::numbers::pi * speed *
                                                        base::kFeetPerMetre / (in.twist_rate / 12.0)
                                                  : 0.0;
    const precession_nutation::AngularMotionParameters parameters{
        in.bullet_mass,    in.bullet_diameter,    in.bullet_length,
        spin_rate,         solver.axial_inertia,  solver.transverse_inertia,
        speed,             station_density_kg_m3, mach,
        kBasePitchDamping, kNutationDampingRatio};
    angular_state = precession_nutation::calculate_combined_angular_motion(
        parameters, *angular_state, t_s, dt_s);
    max_yaw = std::fmax(max_yaw, std::fabs(angular_state->yaw_angle));
    max_precession = std::fmax(max_precession, std::fabs(angular_state->precession_angle));
  }

  // The pitch damping and the angular motion of the flight, each in the
  // result only when switched on.
  void report(const BallisticInputs& in, TrajectoryResult& result) const {
    if (in.enable_pitch_damping) {
      result.min_pitch_damping = min_pitch_damping;
      result.transonic_mach = transonic_mach;
    }
    if (in.enable_precession) {
      result.angular_state = angular_state;
      result.max_yaw_angle = max_yaw;
      result.max_precession_angle = max_precession;
    }
  }
};

// The station air of one solve: the resolved temperature and pressure and
// the density and speed of sound they give, fixed for the whole flight.
struct StationConditions {
  double temperature_c;
  double pressure_hpa;
  double density_kg_m3;
  double speed_of_sound_mps;

  // The same air as the force model takes it.
  derivatives::StationAir force_model_air() const {
    return {temperature_c, pressure_hpa, density_kg_m3 / atmosphere::kStandardDensityKgM3};
  }
};

StationConditions station_conditions_of(const TrajectorySolver& solver) {
  const auto [temperature_c, pressure_hpa] = solver.station_temperature_pressure();
  const auto [density, speed_of_sound] = atmosphere::calculate_atmosphere(
      temperature_c, pressure_hpa, solver.atmosphere.humidity);
  return {temperature_c, pressure_hpa, density, speed_of_sound};
}

// The constant wind as the force model takes it: the air's velocity in the
// level frame (a wind from ahead blows towards the shooter).
Vector3 constant_wind_vector(const WindConditions& wind) {
  return {-wind.speed * std::cos(wind.direction), wind.vertical_speed,
          -wind.speed * std::sin(wind.direction)};
}

// The Dormand-Prince integration of one flight: the step to try next and
// the rate at the current state, carried from one accepted step to the next
// (the last stage of an accepted attempt is evaluated there).
struct AdaptiveStepper {
  double next_step = integrators::kDpInitialStepS;
  std::optional<integrators::StateRate> rate;

  // Advances the state by one accepted step and returns its size. A
  // rejected attempt is retried from the same start with the smaller step
  // it proposes.
  template <class Accel>
  double advance(FlightState& state, Accel& accel) {
    if (!rate) rate = integrators::rate_of(state, accel);
    for (;;) {
      const auto attempt = integrators::dormand_prince_attempt(state, *rate, next_step, accel);
      const double proposed = integrators::dormand_prince_next_step(attempt.error, next_step);
      if (integrators::dormand_prince_accepts(attempt.error, next_step)) {
        const double taken = next_step;
        state = attempt.fifth_order;
        rate = attempt.rate_at_fifth_order;
        next_step = proposed;
        return taken;
      }
      next_step = proposed;
    }
  }
};

// The fixed-interval samples of a finished path, with the Mach transitions
// of its flight.
base::Result<std::vector<TrajectorySample>, OrvaneError> samples_of(
    const BallisticInputs& in, const std::vector<TrajectoryPoint>& points,
    std::vector<double> transonic_distances) {
  trajectory_sampling::TrajectoryData data = trajectory_sampling::path_data(points);
  data.transonic_distances = std::move(transonic_distances);
  const double sight_line_height_m = in.muzzle_height + in.sight_height;
  auto samples = trajectory_sampling::sample_trajectory(data, points.back().position.x,
                                                        sight_line_height_m, sight_line_height_m,
                                                        in.sample_interval, in.bullet_mass);
  if (!samples) return base::Err(OrvaneError::from(samples.error()));
  return std::move(*samples);
}

// Spin drift, when switched on for a spinning projectile: every point and
// sample after launch moves k·t^1.83 inches towards the twist, k = 1.25·(Sg +
// 1.2) with Sg the stability factor in the station air.
void add_spin_drift(const BallisticInputs& in, const StationConditions& station,
                    std::vector<TrajectoryPoint>& points,
                    std::optional<std::vector<TrajectorySample>>& samples) {
  if (!(in.enable_spin_drift && in.bullet_diameter > 0.0 && in.bullet_mass > 0.0 &&
        in.twist_rate > 0.0))
    return;
  const double sg =
      spin_drift::effective_sg_from_inputs(in, station.temperature_c, station.pressure_hpa);
  double k = 1.25 * (sg + 1.2);
  if (!in.twist_right) k = -k;
  auto drift_m = [k](double time_s) {
    return k * std::pow(time_s, kSpinDriftExponent) * base::kMetresPerInch;
  };
  for (TrajectoryPoint& p : points)
    if (p.time > 0.0) p.position.z += drift_m(p.time);
  if (samples)
    for (TrajectorySample& s : *samples)
      if (s.time_s > 0.0) s.wind_drift_m += drift_m(s.time_s);
}

// True when a fixed-step flight cannot reach the point limit: even a flight
// to the time limit records fewer points (one per step, the terminal point,
// and a margin for the rounding of t).
bool fixed_step_flight_fits(const TrajectorySolver& solver) {
  const double steps = terminal_endpoint::kTimeLimitS / solver.time_step * (1.0 + 1e-6) + 16.0;
  return steps < static_cast<double>(solver.max_points);
}

}  // namespace

base::Result<TrajectoryResult, OrvaneError> TrajectorySolver::solve() const {
  return fly(std::nullopt);
}

base::Result<std::vector<TrajectoryPoint>, OrvaneError> TrajectorySolver::solve_points_through(
    double distance_m) const {
  auto flown = fly(distance_m);
  if (!flown) return base::Err(std::move(flown).error());
  return std::move(flown->points);
}

base::Result<TrajectoryResult, OrvaneError> TrajectorySolver::fly(
    std::optional<double> stop_past_m) const {
  if (auto checked = validate_for_solve(); !checked) return base::Err(checked.error());
  const BallisticInputs& in = inputs;
  const Integrator integrator = integrator_of(in);
  // A flight may end at the first point past stop_past_m only where the
  // rest of it could not end in the point limit either: always so for
  // fixed steps short enough, never provable for adaptive steps, whose
  // flights end far from the limit.
  const bool may_stop_early =
      stop_past_m && (integrator == Integrator::DormandPrince || fixed_step_flight_fits(*this));

  const Launch launch = launch_of(*this);
  const StationConditions station = station_conditions_of(*this);
  // The force model with everything fixed for this solve worked out once.
  derivatives::ForceModel force_model(*this, constant_wind_vector(wind), station.force_model_air());
  auto accel = [&](const Vector3& position, const Vector3& velocity) {
    return force_model.acceleration(position, velocity);
  };
  const PitchDampingCoefficients pitch_coefficients =
      PitchDampingCoefficients::from_bullet_type(in.bullet_type ? *in.bullet_type : "default");
  const double wind_bound = solve_validation::wind_speed_bound_mps(*this);

  FlightState state = launch.state;
  FlightTracking tracking;
  if (in.enable_precession) tracking.start_angular_motion();
  AdaptiveStepper adaptive;
  std::vector<TrajectoryPoint> points;
  points.reserve(expected_point_count(*this, integrator));
  double t = 0.0;
  double max_height = state.position.y;

  while (t < terminal_endpoint::kTimeLimitS && state.position.y > in.ground_threshold) {
    const double speed = state.velocity.norm();
    if (points.size() >= max_points)
      return base::Err(OrvaneError::from(terminal_endpoint::point_limit_message(max_points)));
    points.push_back({t, state.position, speed, 0.5 * in.bullet_mass * speed * speed});
    const double recorded_height = state.position.y;

    const double mach =
        station.speed_of_sound_mps > 0.0 ? speed / station.speed_of_sound_mps : 0.0;
    tracking.note_mach(mach, state.position.x);
    if (in.enable_pitch_damping) tracking.note_pitch_damping(mach, pitch_coefficients);

    // The angular motion steps with the step taken: after an adaptive step
    // is accepted, before a fixed one.
    double step;
    if (integrator == Integrator::DormandPrince) {
      step = adaptive.advance(state, accel);
      tracking.step_angular_motion(*this, station.density_kg_m3, speed, mach, t, step);
    } else {
      step = time_step;
      tracking.step_angular_motion(*this, station.density_kg_m3, speed, mach, t, step);
      state = integrator == Integrator::SemiImplicitEuler
                  ? integrators::euler_step(state, step, accel)
                  : integrators::rk4_step(state, step, accel);
    }
    t += step;

    if (auto checked = solve_validation::check_integration_state(state.position, state.velocity, t,
                                                                 wind_bound, in.muzzle_velocity);
        !checked)
      return base::Err(checked.error());
    max_height = std::fmax(max_height, recorded_height);
    if (!(state.position.x < max_range)) break;
    // The state the next pass would record as the first point at or past
    // stop_past_m: the points so far and this one are those of the whole
    // flight, and the caller needs no more.
    if (may_stop_early && state.position.x >= *stop_past_m && t < terminal_endpoint::kTimeLimitS &&
        state.position.y > in.ground_threshold && points.size() < max_points) {
      const double speed = state.velocity.norm();
      points.push_back({t, state.position, speed, 0.5 * in.bullet_mass * speed * speed});
      TrajectoryResult partial;
      partial.points = std::move(points);
      return partial;
    }
  }

  if (points.empty() && integrator == Integrator::DormandPrince)
    return base::Err(OrvaneError::from("No trajectory points calculated"));
  auto termination =
      append_terminal_endpoint(points, state.position, state.velocity, max_height, t);
  if (!termination) return base::Err(termination.error());

  TrajectoryResult result;
  if (in.sample_trajectory) {
    auto samples = samples_of(in, points, std::move(tracking.transonic_distances));
    if (!samples) return base::Err(std::move(samples).error());
    result.sampled_points = std::move(*samples);
  }
  add_spin_drift(in, station, points, result.sampled_points);

  const TrajectoryPoint& last = points.back();
  result.max_range = last.position.x;
  result.max_height = max_height;
  result.time_of_flight = last.time;
  result.impact_velocity = last.velocity_magnitude;
  result.impact_energy = last.kinetic_energy;
  result.projectile_mass_kg = in.bullet_mass;
  result.line_of_sight_height_m = in.muzzle_height + in.sight_height;
  result.station_speed_of_sound_mps = station.speed_of_sound_mps;
  result.termination = *termination;
  tracking.report(in, result);
  result.aerodynamic_jump = launch.jump;
  result.points = std::move(points);

  if (auto checked = validate_result_sanity(result); !checked) return base::Err(checked.error());
  return result;
}

}  // namespace orvane::engine
