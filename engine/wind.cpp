/*
 * Reads wind bands from command-line text and builds the sorted lookup a solver scans.
 * parse_wind_segment_str splits on colons and reads each field as a decimal. It checks finiteness
 * and ranges, then converts speed to km/h and distance to metres. from_segments orders bands by
 * end distance and computes each band's vector once with segment_vector.
 */
#include "engine/wind.h"

#include <cmath>
#include <numbers>

#include "base/decimal_reader.h"
#include "base/unicode_text.h"
#include "base/unit_factors.h"

namespace orvane::engine::wind {
namespace {

constexpr double kMpsPerKmh = 0.2777777777777778;
constexpr double kKmhPerMph = 1.609344;
constexpr double kKmhPerMps = 3.6;

std::string prefix(std::string_view text) { return "invalid wind segment '" + std::string(text) + "': "; }

// A NaN end distance sorts after every number.
bool ends_before(const WindSegment& a, const WindSegment& b) {
  // Two NaN end distances compare false both ways, so they keep their given order.
  if (std::isnan(a.until_distance_m)) return false;
  if (std::isnan(b.until_distance_m)) return true;
  return a.until_distance_m < b.until_distance_m;
}

}  // namespace

Vector3 segment_vector(const WindSegment& segment) {
  const double v = segment.speed_kmh * kMpsPerKmh;
  const double theta = segment.angle_deg * std::numbers::pi / 180.0;
  // Speed goes from km/h back to m/s: 36 km/h at 90° is 10 m/s and gives roughly (0, vertical,
  // -10), while at 0° it gives (-10, vertical, 0).
  return {-v * std::cos(theta), segment.vertical_speed_mps, -v * std::sin(theta)};
}

WindSock WindSock::from_segments(std::vector<WindSegment> segments) {
  // Stable insertion sort: lists are short and equal end distances keep
  // their given order.
  for (std::size_t i = 1; i < segments.size(); ++i) {
    WindSegment moving = segments[i];
    std::size_t j = i;
    // The strict comparison stops at an equal end distance, which keeps equal bands in their given
    // order.
    while (j > 0 && ends_before(moving, segments[j - 1])) {
      segments[j] = segments[j - 1];
      --j;
    }
    segments[j] = moving;
  }
  WindSock sock;
  sock.vectors.reserve(segments.size());
  for (const WindSegment& s : segments) sock.vectors.push_back(segment_vector(s));
  sock.segments = std::move(segments);
  return sock;
}

base::Result<WindSegment> parse_wind_segment_str(std::string_view text, bool imperial) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = text.find(':', start);
    if (colon == std::string_view::npos) {
      // Empty pieces are kept, so a trailing colon adds a field and changes the count.
      fields.push_back(text.substr(start));
      break;
    }
    fields.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
  if (fields.size() != 3 && fields.size() != 4) {
    return base::Err(prefix(text) +
               "expected SPEED:ANGLE:UNTIL_DISTANCE[:VERTICAL] (three or four colon-separated "
               "numbers; the optional 4th field VERTICAL is always m/s, positive = updraft, "
               "regardless of --units)");
  }
  static constexpr const char* kFieldNames[] = {"speed", "angle", "until-distance", "vertical"};
  // An omitted vertical field stays 0, which the finiteness check then passes.
  double values[4] = {0.0, 0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::optional<double> value = base::read_decimal(base::trim_white_space(fields[i]));
    if (!value) {
      return base::Err(prefix(text) + kFieldNames[i] + " '" + std::string(fields[i]) +
                 "' is not a number");
    }
    values[i] = *value;
  }
  for (double v : values) {
    if (!std::isfinite(v)) {
      return base::Err(prefix(text) +
                 "speed, angle, until-distance, and vertical (m/s, positive = updraft) must be "
                 "finite numbers");
    }
  }
  const auto [speed, angle, until, vertical] = values;
  // A speed of zero is allowed, but an end distance must be positive; angle and vertical speed may
  // take any finite value.
  if (speed < 0.0) return base::Err(prefix(text) + "speed must be >= 0");
  if (until <= 0.0) return base::Err(prefix(text) + "until-distance must be > 0");
  WindSegment segment;
  // Metric text "10:90:100" gives 36 km/h ending at 100 m; with imperial the 10 is mph, giving
  // 16.09344 km/h, and the 100 is yards.
  segment.speed_kmh = speed * (imperial ? kKmhPerMph : kKmhPerMps);
  segment.angle_deg = angle;
  segment.until_distance_m = imperial ? until * base::kMetresPerYard : until;
  segment.vertical_speed_mps = vertical;
  return segment;
}

}  // namespace orvane::engine::wind
