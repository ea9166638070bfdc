// Observations of a solved trajectory at a fixed downrange interval, as the
// solve contract reports them: a uniform grid of distances from the first
// point, each interpolated between the two points that bracket it, closed by
// one terminal observation at the last point. The result is checked whole
// first (finite points, distances rising strictly, sound metadata) and every
// observation number is finite. At most 10000 observations per call, the
// terminal one included; storage for them is reserved once, and a failed
// reservation is reported, not fatal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "engine/trajectory_result.h"

namespace orvane::contract {

enum class ObservationFlag : std::uint8_t { Transonic, Subsonic, Terminal, GroundThreshold };

const char* observation_flag_name(ObservationFlag flag);

struct TrajectoryObservation {
  double distance_m = 0;
  double time_s = 0;
  double speed_mps = 0;
  double energy_j = 0;
  double drop_m = 0;     // below the line of sight, positive when low
  double windage_m = 0;  // positive to the right
  double mach = 0;
  std::vector<ObservationFlag> flags;
};

inline constexpr std::size_t kObservationLimit = 10000;

// One fault of a result or of the sampling; display() gives its text.
struct TrajectoryObservationError {
  enum class Kind : std::uint8_t {
    NoPoints,
    NonFiniteRange,
    InvalidInterval,
    RangeOutsideTrajectory,
    NonIncreasingDistance,
    NonFinitePoint,
    InvalidPointValue,
    InvalidMetadata,
    NonFiniteComputedField,
    ObservationLimitExceeded,
    ReserveFailed,
    GridStall,
  };
  Kind kind = Kind::NoPoints;
  std::string field;                 // NonFinitePoint, InvalidPointValue, InvalidMetadata, NonFiniteComputedField
  std::uint64_t index = 0;           // point or grid index; limit; count
  std::uint64_t count = 0;           // requested count (ObservationLimitExceeded)
  double a = 0, b = 0, c = 0;        // the reals of the text, in order

  std::string display() const;
};

// The observations of a solved result at a fixed interval (m): the grid from
// the first point's distance, then the terminal observation. All or nothing.
base::Result<std::vector<TrajectoryObservation>, TrajectoryObservationError> sample_observations(
    const engine::TrajectoryResult& result, double interval_m);

// One observation at a downrange distance, interpolated between the two
// points that bracket it. The result must have been checked by
// sample_observations (at least one point, distances rising strictly).
base::Result<TrajectoryObservation, TrajectoryObservationError> observation_at_range_validated(
    const engine::TrajectoryResult& result, double range_m);

}  // namespace orvane::contract
