/*
 * Finds where the last integration step crossed a flight boundary and records the interpolated
 * point there. For each boundary the step straddles, the crossing fraction is computed from the
 * matching coordinate: height, downrange x or time. The smallest valid fraction wins. All
 * quantities are then interpolated linearly with it, and the boundary's own coordinate is set
 * exactly. The solver member only packs its range, ground threshold, mass and point limit into
 * FlightLimits.
 */
#include "engine/terminal_endpoint.h"

#include <array>
#include <cmath>
#include <optional>

namespace orvane::engine::terminal_endpoint {
namespace {


// A candidate boundary, with the fraction of the last step (0 at the previous point, 1 at the
// final state) where it is reached.
struct Crossing {
  TerminationReason reason;
  double fraction;
};

// A crossing counts only at a finite fraction within the step.
std::optional<Crossing> counted(TerminationReason reason, double fraction) {
  // NaN would pass both range comparisons, so isfinite is needed to reject it.
  if (!std::isfinite(fraction) || fraction < 0.0 || fraction > 1.0) return std::nullopt;
  return Crossing{reason, fraction};
}

}  // namespace

std::string point_limit_message(std::uint64_t max_points) {
  return "trajectory point limit of " + std::to_string(max_points) + " exceeded";
}

base::Result<TerminationReason, OrvaneError> append_terminal_endpoint(
    std::vector<TrajectoryPoint>& points, const Vector3& final_position,
    const Vector3& final_velocity, double& max_height, double t1, const FlightLimits& limits) {
  if (points.empty()) return base::Err(OrvaneError::from("No trajectory points generated"));
  // Copied rather than referenced, since points.back() may be overwritten or push_back may
  // reallocate further down.
  const TrajectoryPoint last = points.back();
  const double t0 = last.time;
  const Vector3& p0 = last.position;
  const Vector3& p1 = final_position;
  const double range = limits.max_range_m;
  const double ground = limits.ground_threshold_m;

  // Listed in the order of preference among equal fractions.
  std::array<std::optional<Crossing>, 3> candidates;
  const double dy = p1.y - p0.y;
  // Ground counts only when p0 is strictly above it and p1 at or below while falling; a −∞ ground
  // fails isfinite, so no ground crossing is ever considered.
  if (std::isfinite(ground) && p0.y > ground && ground >= p1.y && std::isfinite(dy) && dy < 0.0)
    candidates[0] = counted(TerminationReason::GroundThreshold, (ground - p0.y) / dy);
  const double dx = p1.x - p0.x;
  if (range > p0.x && range <= p1.x && std::isfinite(dx) && dx > 0.0)
    candidates[1] = counted(TerminationReason::MaxRange, (range - p0.x) / dx);
  const double dt = t1 - t0;
  if (t1 >= kTimeLimitS && t0 < kTimeLimitS && std::isfinite(dt) && dt > 0.0)
    candidates[2] = counted(TerminationReason::TimeLimit, (kTimeLimitS - t0) / dt);

  std::optional<Crossing> chosen;
  for (const auto& candidate : candidates)
    if (candidate && (!chosen || candidate->fraction < chosen->fraction)) chosen = candidate;
  if (!chosen)
    return base::Err(OrvaneError::from(
        "trajectory integration stopped without crossing a supported boundary"));

  const double f = chosen->fraction;
  TrajectoryPoint terminal;
  // With t0 = 1.0, t1 = 1.2 and a ground fraction of 0.25, the time is 1.0 + 0.2 × 0.25 = 1.05 s.
  terminal.time = chosen->reason == TerminationReason::TimeLimit ? kTimeLimitS : t0 + dt * f;
  terminal.position.x = chosen->reason == TerminationReason::MaxRange ? range : p0.x + dx * f;
  terminal.position.y = chosen->reason == TerminationReason::GroundThreshold ? ground : p0.y + dy * f;
  terminal.position.z = p0.z + (p1.z - p0.z) * f;
  // The speeds are interpolated, not the velocity components.
  terminal.velocity_magnitude =
      last.velocity_magnitude + (final_velocity.norm() - last.velocity_magnitude) * f;
  // Energy is recomputed from the interpolated speed, so it is not the linear blend of the two
  // energies.
  terminal.kinetic_energy =
      0.5 * limits.bullet_mass_kg * terminal.velocity_magnitude * terminal.velocity_magnitude;

  if (terminal.position.y > max_height) max_height = terminal.position.y;
  if (terminal.position.x < p0.x)
    return base::Err(OrvaneError::from(
        "trajectory terminal state reversed downrange before the crossed boundary"));
  // A step that did not advance in x replaces the last point, so the terminal point does not
  // repeat the previous x.
  if (terminal.position.x == p0.x) {
    points.back() = terminal;
  } else {
    // Only an appended point is counted against max_points; a replacement never trips the limit.
    if (points.size() >= limits.max_points)
      return base::Err(OrvaneError::from(point_limit_message(limits.max_points)));
    points.push_back(terminal);
  }
  return chosen->reason;
}

}  // namespace orvane::engine::terminal_endpoint

namespace orvane::engine {

base::Result<TerminationReason, OrvaneError> TrajectorySolver::append_terminal_endpoint(
    std::vector<TrajectoryPoint>& points, const Vector3& final_position,
    const Vector3& final_velocity, double& max_height, double t1) const {
  const terminal_endpoint::FlightLimits limits{max_range, inputs.ground_threshold,
                                               inputs.bullet_mass, max_points};
  return terminal_endpoint::append_terminal_endpoint(points, final_position, final_velocity,
                                                     max_height, t1, limits);
}

}  // namespace orvane::engine
