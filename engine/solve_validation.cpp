/*
 * Checks a trajectory solve at three stages: the inputs before it starts, each integrated state
 * against a speed budget, and the finished result. Each check returns an empty success or an
 * OrvaneError whose message names the first offending field. The speed budget comes from
 * wind_speed_bound_mps, which takes the larger of the constant wind and the strongest wind-sock
 * band. format_exponent and the message helpers build the texts.
 */
#include "engine/solve_validation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/text_format.h"
#include "engine/atmosphere.h"
#include "engine/trajectory_sampling.h"

namespace orvane::engine::solve_validation {


namespace {

using Check = base::Result<void, OrvaneError>;

// This wraps a message into the error result that every check here returns.
Check fail(std::string message) { return base::Err(OrvaneError::from(message)); }

std::string non_finite(std::string_view name) {
  return "trajectory result contains non-finite " + std::string(name);
}
std::string negative(std::string_view name, double value) {
  return "trajectory result contains non-physical negative " + std::string(name) + " (" +
         base::format_number(value) + ")";
}
// For example, ("points", 3, "time") gives "points[3].time".
std::string element(std::string_view list, std::size_t index, std::string_view member) {
  return std::string(list) + "[" + std::to_string(index) + "]." + std::string(member);
}

// A named value of the result.
struct Named {
  const char* name;
  double value;
};

}  // namespace

// NaN and both infinities fail.
Check check_finite(double value, std::string_view name) {
  if (std::isfinite(value)) return {};
  return fail(std::string(name) + " must be finite");
}

// Zero, negatives, NaN and infinities all fail.
Check check_positive(double value, std::string_view name) {
  if (std::isfinite(value) && value > 0.0) return {};
  return fail(std::string(name) + " must be finite and greater than zero");
}

// printf's exponent is rewritten without its plus sign or leading zeros: 1500 with 3 decimals goes
// from "1.500e+03" to "1.500e3", and -0.00025 gives "-2.500e-4".
std::string format_exponent(double value, int decimals) {
  if (!std::isfinite(value)) return base::format_number(value);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", decimals, value);
  std::string text(buffer);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  const int exponent = std::atoi(text.c_str() + e + 1);
  return text.substr(0, e + 1) + std::to_string(exponent);
}

// The bound is a sum of magnitudes, vertical plus horizontal, and the constant wind always counts.
// Band speeds are converted from km/h to m/s by dividing by 3.6, so a 36 km/h band with 2 m/s
// vertical gives 12. With no bands, fmax ignores the negative-infinity start.
double wind_speed_bound_mps(const engine::TrajectorySolver& solver) {
  double bound = std::fabs(solver.wind.vertical_speed) + std::fabs(solver.wind.speed);
  if (solver.wind_sock) {
    double largest_band = -std::numeric_limits<double>::infinity();
    for (const WindSegment& band : solver.wind_sock->segments)
      largest_band = std::fmax(largest_band, std::fabs(band.vertical_speed_mps) +
                                                 std::fabs(band.speed_kmh) * 0.2777777777777778);
    bound = std::fmax(bound, largest_band);
  }
  return bound;
}

// Any non-finite coordinate, velocity component or time fails first.
Check check_integration_state(const Vector3& position, const Vector3& velocity, double t,
                              double wind_bound_mps, double muzzle_velocity_mps) {
  const bool finite = std::isfinite(position.x) && std::isfinite(position.y) &&
                      std::isfinite(position.z) && std::isfinite(velocity.x) &&
                      std::isfinite(velocity.y) && std::isfinite(velocity.z) && std::isfinite(t);
  if (!finite) return fail("trajectory integration produced a non-finite state");
  const double speed = velocity.norm();
  // The budget doubles the muzzle velocity, the wind bound and a 10 m/s margin, then adds what
  // gravity could add by t. At t 0, with no wind and 800 m/s, it is 2·810 = 1620 m/s.
  const double budget = atmosphere::kStandardGravityMps2 * t + 2.0 * (wind_bound_mps + muzzle_velocity_mps + 10.0);
  if (speed > budget)
    return fail("trajectory integration diverged: speed " + format_exponent(speed, 3) +
                " m/s at t=" + base::format_fixed(t, 6) + "s exceeds the physical budget of " +
                format_exponent(budget, 3) + " m/s");
  return {};
}

}  // namespace orvane::engine::solve_validation

namespace orvane::engine {

using solve_validation::check_finite;
using solve_validation::check_positive;

// The first failing check is returned, so the caller sees one message.
base::Result<void, OrvaneError> TrajectorySolver::validate_for_solve() const {
  const BallisticInputs& in = inputs;
  auto first_failure = [](std::initializer_list<base::Result<void, OrvaneError>> checks)
      -> base::Result<void, OrvaneError> {
    for (const auto& check : checks)
      if (!check) return base::Err(check.error());
    return {};
  };
  // Each group is evaluated in order; a later group is not looked at once an
  // earlier one failed.
  if (!in.custom_drag_table) {
    if (auto r = check_positive(in.bc_value, "bc_value"); !r) return r;
  }
  if (auto r = first_failure({check_positive(in.bullet_mass, "bullet_mass"),
                              check_positive(in.bullet_diameter, "bullet_diameter"),
                              check_positive(in.muzzle_velocity, "muzzle_velocity"),
                              check_finite(in.muzzle_angle, "muzzle_angle"),
                              check_finite(in.azimuth_angle, "azimuth_angle"),
                              check_finite(in.shooting_angle, "shooting_angle"),
                              check_finite(in.cant_angle, "cant_angle"),
                              check_finite(in.muzzle_height, "muzzle_height")});
      !r)
    return r;
  const double ground = in.ground_threshold;
  // Negative infinity is accepted. Positive infinity would fail the solve loop's height test
  // before its first pass.
  if (std::isnan(ground) || ground == std::numeric_limits<double>::infinity())
    return base::Err(OrvaneError::from("ground_threshold must be finite or negative infinity"));
  // The constant wind is checked only when there is no wind sock.
  if (!wind_sock) {
    if (auto r = first_failure({check_finite(wind.speed, "wind.speed"),
                                check_finite(wind.direction, "wind.direction"),
                                check_finite(wind.vertical_speed, "wind.vertical_speed")});
        !r)
      return r;
  }
  if (auto r = first_failure({check_finite(atmosphere.temperature, "atmosphere.temperature"),
                              check_finite(atmosphere.pressure, "atmosphere.pressure"),
                              check_finite(atmosphere.humidity, "atmosphere.humidity"),
                              check_finite(atmosphere.altitude, "atmosphere.altitude"),
                              check_positive(max_range, "max_range")});
      !r)
    return r;
  // This is the same adaptive test as integrator_of, and only fixed-step integrators need
  // time_step.
  const bool adaptive = in.use_rk4 && in.use_adaptive_rk45;
  if (!adaptive) {
    if (auto r = check_positive(time_step, "time_step"); !r) return r;
  }
  if (in.sample_trajectory) {
    if (auto r = first_failure({check_finite(in.sight_height, "sight_height"),
                                check_positive(in.sample_interval, "sample_interval")});
        !r)
      return r;
    // Any error projected_sample_count reports for max_range over sample_interval ends validation.
    auto count = trajectory_sampling::projected_sample_count(max_range, in.sample_interval);
    if (!count) return base::Err(OrvaneError::from(count.error()));
  }
  if (in.enable_coriolis) {
    if (auto r = check_finite(in.shot_azimuth, "shot_azimuth"); !r) return r;
    // latitude is optional and is checked only when set.
    if (in.latitude) {
      if (auto r = check_finite(*in.latitude, "latitude"); !r) return r;
    }
  }
  return {};
}

// The wind bound is recomputed on each call; solve.cpp works it out once and calls
// check_integration_state directly.
base::Result<void, OrvaneError> TrajectorySolver::validate_integration_state(const Vector3& position,
                                                                       const Vector3& velocity,
                                                                       double t) const {
  return solve_validation::check_integration_state(
      position, velocity, t, solve_validation::wind_speed_bound_mps(*this),
      inputs.muzzle_velocity);
}

// Checks run in order: summary values, points, samples, optional values, angular state, then jump.
// The first failure ends the check.
base::Result<void, OrvaneError> TrajectorySolver::validate_result_sanity(
    const TrajectoryResult& result) const {
  using solve_validation::element;
  using solve_validation::fail;
  using solve_validation::negative;
  using solve_validation::non_finite;
  using solve_validation::Named;

  const Named summary_finite[] = {
      {"max_range", result.max_range},
      {"max_height", result.max_height},
      {"time_of_flight", result.time_of_flight},
      {"impact_velocity", result.impact_velocity},
      {"impact_energy", result.impact_energy},
      {"projectile_mass_kg", result.projectile_mass_kg},
      {"line_of_sight_height_m", result.line_of_sight_height_m},
      {"station_speed_of_sound_mps", result.station_speed_of_sound_mps},
  };
  for (const Named& v : summary_finite)
    if (!std::isfinite(v.value)) return fail(non_finite(v.name));
  // max_height and line_of_sight_height_m may be negative, so they are absent here.
  const Named summary_signed[] = {
      {"max_range", result.max_range},
      {"time_of_flight", result.time_of_flight},
      {"impact_velocity", result.impact_velocity},
      {"impact_energy", result.impact_energy},
      {"projectile_mass_kg", result.projectile_mass_kg},
      {"station_speed_of_sound_mps", result.station_speed_of_sound_mps},
  };
  for (const Named& v : summary_signed)
    if (v.value < 0.0) return fail(negative(v.name, v.value));

  for (std::size_t i = 0; i < result.points.size(); ++i) {
    const TrajectoryPoint& p = result.points[i];
    const Named finite[] = {
        {"time", p.time},
        {"position.x", p.position.x},
        {"position.y", p.position.y},
        {"position.z", p.position.z},
        {"velocity_magnitude", p.velocity_magnitude},
        {"kinetic_energy", p.kinetic_energy},
    };
    for (const Named& v : finite)
      if (!std::isfinite(v.value)) return fail(non_finite(element("points", i, v.name)));
    // Point positions may be negative; only time, speed and energy may not.
    const Named signed_values[] = {
        {"time", p.time},
        {"velocity_magnitude", p.velocity_magnitude},
        {"kinetic_energy", p.kinetic_energy},
    };
    for (const Named& v : signed_values)
      if (v.value < 0.0) return fail(negative(element("points", i, v.name), v.value));
  }

  // Samples are checked for finiteness only, so negative drop or drift passes.
  if (result.sampled_points) {
    for (std::size_t i = 0; i < result.sampled_points->size(); ++i) {
      const TrajectorySample& s = (*result.sampled_points)[i];
      const Named finite[] = {
          {"distance_m", s.distance_m},     {"drop_m", s.drop_m},
          {"wind_drift_m", s.wind_drift_m}, {"velocity_mps", s.velocity_mps},
          {"energy_j", s.energy_j},         {"time_s", s.time_s},
      };
      for (const Named& v : finite)
        if (!std::isfinite(v.value)) return fail(non_finite(element("sampled_points", i, v.name)));
    }
  }

  // Pointers to the optional members let unset values be skipped; a value that is set must be
  // finite.
  const std::pair<const char*, const std::optional<double>*> optional_values[] = {
      {"min_pitch_damping", &result.min_pitch_damping},
      {"transonic_mach", &result.transonic_mach},
      {"max_yaw_angle", &result.max_yaw_angle},
      {"max_precession_angle", &result.max_precession_angle},
  };
  for (const auto& [name, value] : optional_values)
    if (*value && !std::isfinite(**value)) return fail(non_finite(name));

  if (result.angular_state) {
    const AngularState& a = *result.angular_state;
    const Named angular[] = {
        {"angular_state.pitch_angle", a.pitch_angle},
        {"angular_state.yaw_angle", a.yaw_angle},
        {"angular_state.pitch_rate", a.pitch_rate},
        {"angular_state.yaw_rate", a.yaw_rate},
        {"angular_state.precession_angle", a.precession_angle},
        {"angular_state.nutation_phase", a.nutation_phase},
    };
    for (const Named& v : angular)
      if (!std::isfinite(v.value)) return fail(non_finite(v.name));
  }
  if (result.aerodynamic_jump) {
    const AerodynamicJump& j = *result.aerodynamic_jump;
    const Named jump[] = {
        {"aerodynamic_jump.vertical_jump_moa", j.vertical_jump_moa},
        {"aerodynamic_jump.horizontal_jump_moa", j.horizontal_jump_moa},
        {"aerodynamic_jump.jump_angle_rad", j.jump_angle_rad},
        {"aerodynamic_jump.magnus_component_moa", j.magnus_component_moa},
        {"aerodynamic_jump.yaw_component_moa", j.yaw_component_moa},
        {"aerodynamic_jump.stabilization_factor", j.stabilization_factor},
    };
    for (const Named& v : jump)
      if (!std::isfinite(v.value)) return fail(non_finite(v.name));
  }
  return {};
}

}  // namespace orvane::engine
