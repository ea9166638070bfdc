// The solved flight as every caller reads it.
//
// A solve returns an engine::TrajectoryResult: the recorded points in time
// order (the first at the muzzle at t = 0, the last exactly on the boundary
// that ended the flight, named by `termination`), the summary of that last
// point, optional fixed-interval samples and the optional outputs of the
// angular-motion and aerodynamic-jump models. Every number in a returned
// result is finite; times, speeds, energies, the final range, the mass and
// the speed of sound are not negative (the solve checks this before it
// returns). The result owns its points and samples and is a plain value.
//
// Frame: x downrange along the line of the shooting angle, y perpendicular
// to it (up for a level shot), z to the shooter's right; SI units.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/aerodynamic_jump.h"
#include "engine/precession_nutation.h"
#include "engine/vector3.h"

namespace orvane::engine::trajectory_sampling {

// An event marked on a fixed-interval sample.
enum class SampleFlag : std::uint8_t {
  ZeroCrossing = 0,    // the path crosses the line of sight at or just before this sample
  MachTransition = 1,  // the sample nearest to a recorded Mach transition
  Apex = 2,            // the highest sample above the line of sight
};

// One fixed-interval sample of a solved path.
struct TrajectorySample {
  double distance_m = 0.0;    // downrange distance x
  double drop_m = 0.0;        // line of sight minus the path height; positive below the line
  double wind_drift_m = 0.0;  // lateral position z, positive to the right
  double velocity_mps = 0.0;  // speed
  double energy_j = 0.0;      // 0.5 × mass × speed²
  double time_s = 0.0;        // time of flight to this distance
  std::vector<SampleFlag> flags;  // in the order they were added

  friend bool operator==(const TrajectorySample&, const TrajectorySample&) = default;
};

}  // namespace orvane::engine::trajectory_sampling

namespace orvane::engine {

// Why the flight ended: the boundary its last point lies on.
enum class TerminationReason : std::uint8_t {
  MaxRange = 0,         // x reached the solver's max_range
  GroundThreshold = 1,  // y fell to the record's ground_threshold
  TimeLimit = 2,        // the time of flight reached 100 s
  VelocityFloor = 3,    // named for the solve contract's vocabulary; never produced by a solve
};

// One recorded state of the flight.
struct TrajectoryPoint {
  double time = 0.0;                // s since launch
  Vector3 position;                 // m, engine frame
  double velocity_magnitude = 0.0;  // m/s, speed over ground
  double kinetic_energy = 0.0;      // J, 0.5 × bullet_mass × speed²

  friend bool operator==(const TrajectoryPoint&, const TrajectoryPoint&) = default;
};

// The result of one solve.
struct TrajectoryResult {
  double max_range = 0.0;                   // m, x of the last point
  double max_height = 0.0;                  // m, highest y (launch and terminal point included)
  double time_of_flight = 0.0;              // s, time of the last point
  double impact_velocity = 0.0;             // m/s, speed of the last point
  double impact_energy = 0.0;               // J, energy of the last point
  double projectile_mass_kg = 0.0;          // the record's bullet_mass
  double line_of_sight_height_m = 0.0;      // muzzle_height + sight_height
  double station_speed_of_sound_mps = 0.0;  // speed of sound of the station air
  std::vector<TrajectoryPoint> points;      // time order; never empty
  std::optional<std::vector<trajectory_sampling::TrajectorySample>> sampled_points;
  std::optional<double> min_pitch_damping;     // with pitch damping on
  std::optional<double> transonic_mach;        // first Mach in (0.8, 1.2), with pitch damping on
  std::optional<double> max_yaw_angle;         // rad, with precession on
  std::optional<double> max_precession_angle;  // rad, with precession on
  std::optional<AngularState> angular_state;   // at the end of the flight, with precession on
  std::optional<AerodynamicJump> aerodynamic_jump;  // the jump added at launch
  TerminationReason termination = TerminationReason::MaxRange;

  // Position at a downrange distance, interpolated linearly in x between the
  // first pair of points that brackets it. A distance outside the path (or
  // not a number, or a one-point path) gives the last point's position, with
  // its own x; no points gives nothing.
  std::optional<Vector3> position_at_range(double range_m) const;

  friend bool operator==(const TrajectoryResult&, const TrajectoryResult&) = default;
};

using trajectory_sampling::SampleFlag;
using trajectory_sampling::TrajectorySample;
}  // namespace orvane::engine
