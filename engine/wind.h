// Segmented wind: consecutive range-limited bands of wind along the range,
// each with its own speed, direction and vertical component, and the
// range-limited air masses (weather zones) the force model can read.
//
// A band is written "SPEED:ANGLE:UNTIL_DISTANCE[:VERTICAL]" on the command
// line; parse_wind_segment_str turns it into a WindSegment (speed in km/h,
// end distance in m). A solver installs a list of bands as a WindSock: sorted
// by end distance with each band's wind vector computed once, so that the
// per-step lookup is a short scan with no trigonometry. Beyond the last band
// the air is calm.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/atmosphere.h"
#include "engine/vector3.h"

namespace orvane::engine::wind {

// One band of a segmented wind.
struct WindSegment {
  double speed_kmh = 0.0;           // wind speed
  double angle_deg = 0.0;           // where the wind comes from: 0 headwind, 90 from the right
  double until_distance_m = 0.0;    // downrange distance where the band ends
  double vertical_speed_mps = 0.0;  // vertical wind, positive = updraft

  friend bool operator==(const WindSegment&, const WindSegment&) = default;
};

// One range-limited air mass.
struct WeatherZone {
  double temperature_c = atmosphere::kStandardTemperatureC;
  double pressure_hpa = atmosphere::kStandardPressureHpa;
  double humidity_percent = 0.0;
  double until_distance_m = 0.0;

  friend bool operator==(const WeatherZone&, const WeatherZone&) = default;
};

// The installed lookup of a segmented wind: bands sorted by ascending end
// distance and their wind vectors (m/s, level frame: x downrange, y up, z to
// the right), same order, same length, at least one band.
struct WindSock {
  std::vector<WindSegment> segments;
  std::vector<Vector3> vectors;

  // Sorts a non-empty list (stable; a NaN end distance sorts last) and
  // computes the vectors.
  static WindSock from_segments(std::vector<WindSegment> segments);

  // The wind of the first band whose end distance lies strictly beyond
  // `range_m`; zero beyond the last band or for a range that is not a number.
  Vector3 vector_for_range_stateless(double range_m) const {
    const std::size_t n = segments.size() < vectors.size() ? segments.size() : vectors.size();
    for (std::size_t i = 0; i < n; ++i)
      if (segments[i].until_distance_m > range_m) return vectors[i];
    return {};
  }
};

// The wind vector of one band: (−v·cos θ, vertical, −v·sin θ).
Vector3 segment_vector(const WindSegment& segment);

// Parses "SPEED:ANGLE:UNTIL_DISTANCE[:VERTICAL]". With `imperial` the speed is
// in mph and the distance in yards, else m/s and metres; the vertical speed
// is always m/s.
base::Result<WindSegment> parse_wind_segment_str(std::string_view text, bool imperial);

}  // namespace orvane::engine::wind

namespace orvane::engine {
using wind::WeatherZone;
using wind::WindSegment;
using wind::WindSock;
}  // namespace orvane::engine
