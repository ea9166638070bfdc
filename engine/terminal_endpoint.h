// The last point of a flight, placed exactly on the boundary that ended it.
//
// The solve loop stops after the step that carried the projectile past the
// maximum range, the ground threshold or the time limit, so its final state
// lies beyond the boundary. append_terminal_endpoint interpolates that last
// step onto the boundary crossed at the smallest fraction of the step (ties:
// ground, then range, then time), records the point with the boundary's
// coordinate exact (x = max range, y = ground threshold or t = 100 s) and
// names the boundary. The solver's member of the same name calls it with the
// solver's limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "engine/cli_api.h"
#include "engine/trajectory_result.h"
#include "engine/vector3.h"

namespace orvane::engine::terminal_endpoint {

// Time of flight at which every solve ends (s).
inline constexpr double kTimeLimitS = 100.0;

// The limits a flight ends on.
struct FlightLimits {
  double max_range_m = 1000.0;
  double ground_threshold_m = -100.0;  // finite, or −∞ for no ground
  double bullet_mass_kg = 0.01;        // for the terminal point's energy
  std::uint64_t max_points = 250000;
};

// "trajectory point limit of N exceeded".
std::string point_limit_message(std::uint64_t max_points);

// Appends the terminal point (or replaces the last point when the step did
// not advance in x), raises `max_height` to its height when higher, and
// returns the boundary crossed.
base::Result<engine::TerminationReason, engine::OrvaneError> append_terminal_endpoint(
    std::vector<engine::TrajectoryPoint>& points, const Vector3& final_position,
    const Vector3& final_velocity, double& max_height, double t1, const FlightLimits& limits);

}  // namespace orvane::engine::terminal_endpoint
