/*
 * Implements the linear lookup of a position by downrange distance over the recorded points.
 */
#include "engine/trajectory_result.h"

#include <cmath>

namespace orvane::engine {

std::optional<Vector3> TrajectoryResult::position_at_range(double range_m) const {
  if (points.empty()) return std::nullopt;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vector3& a = points[i].position;
    const Vector3& b = points[i + 1].position;
    // The negated test also rejects a NaN range, which falls through to the last point.
    if (!(a.x <= range_m && range_m <= b.x)) continue;
    const double span = b.x - a.x;
    // A near-zero span returns the earlier point instead of dividing by it.
    if (std::fabs(span) < 1e-10) return a;
    const double q = (range_m - a.x) / span;
    return Vector3{range_m, a.y + (b.y - a.y) * q, a.z + (b.z - a.z) * q};
  }
  return points.back().position;
}

}  // namespace orvane::engine
