/*
 * Names the observation flags and turns a TrajectoryObservationError into its message. The kind
 * decides which of the error's fields appear. a, b and c carry numbers printed with format_number,
 * index is a point or grid position or a limit, field names a field and count is a requested
 * quantity.
 */
#include "engine/trajectory_observation.h"

#include <array>

#include "engine/text_format.h"

namespace orvane {

namespace {
// Indexed by ObservationFlag's numeric value, so the order must follow its enumerators.
constexpr std::array<const char*, 4> kFlagNames{"transonic", "subsonic", "terminal", "ground_threshold"};
}  // namespace

const char* observation_flag_name(ObservationFlag flag) { return kFlagNames[static_cast<std::size_t>(flag)]; }

std::string TrajectoryObservationError::display() const {
  using K = Kind;
  // Formatted once up front, though only some kinds print it.
  const std::string i = std::to_string(index);
  switch (kind) {
    case K::NoPoints:
      return "trajectory contains no points";
    case K::NonFiniteRange:
      return "observation range must be finite (got " + format_number(a) + ")";
    case K::InvalidInterval:
      return "sample interval must be finite and greater than zero (got " + format_number(a) + ")";
    case K::RangeOutsideTrajectory:
      return "requested range " + format_number(a) + " m is outside the computed trajectory [" + format_number(b) +
             ", " + format_number(c) + "] m";
    case K::NonIncreasingDistance:
      return "trajectory distance is not strictly increasing at point " + i + ": " + format_number(a) + " m then " +
             format_number(b) + " m";
    case K::NonFinitePoint:
      return "trajectory point " + i + " contains a non-finite " + field;
    case K::InvalidPointValue:
      return "trajectory point " + i + " contains an invalid " + field + " value (" + format_number(a) + ")";
    case K::InvalidMetadata:
      return "trajectory metadata field " + field + " has an invalid value (" + format_number(a) + ")";
    case K::NonFiniteComputedField:
      return "computed observation field " + field + " is not finite";
    case K::ObservationLimitExceeded:
      // Here index holds the limit and count the number the request would produce.
      return "trajectory observation limit of " + i + " exceeded (would produce " + std::to_string(count) + ")";
    case K::ReserveFailed:
      return "could not reserve storage for " + std::to_string(count) + " trajectory observations";
    case K::GridStall:
      return "sample interval " + format_number(a) + " m cannot produce a strictly increasing distance at grid index " +
             i + " (" + format_number(b) + " m then " + format_number(c) + " m)";
  }
  // Reached only when kind matches none of the cases above.
  return "trajectory observation failed";
}

}  // namespace orvane
