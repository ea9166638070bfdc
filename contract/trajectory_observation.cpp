/*
 * Turns an engine trajectory into contract observations. sample_observations first validates the
 * whole result (check_result) and the interval, then sizes the output with observation_count and
 * reserves it once. It calls observation_at_range_validated at each grid distance first +
 * k·interval that lies below the last point, and once more at the last point itself.
 * observation_at_range_validated binary-searches the downrange x of the points, interpolates
 * linearly between the bracketing pair, derives energy, drop and Mach from the result's metadata,
 * and sets the flags. Each failure is a TrajectoryObservationError whose kind decides which of
 * field, index, count and a, b, c display() prints.
 */
#include "contract/trajectory_observation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <utility>

#include "base/text_format.h"

namespace orvane::contract {

namespace {
// Indexed by the underlying value of ObservationFlag, so the order here must match the enum's
// order.
constexpr std::array<const char*, 4> kFlagNames{"transonic", "subsonic", "terminal", "ground_threshold"};
}  // namespace

const char* observation_flag_name(ObservationFlag flag) { return kFlagNames[static_cast<std::size_t>(flag)]; }

std::string TrajectoryObservationError::display() const {
  using K = Kind;
  // index holds a point index, a grid index or, for ObservationLimitExceeded, the limit itself,
  // depending on kind.
  const std::string i = std::to_string(index);
  switch (kind) {
    case K::NoPoints:
      return "trajectory contains no points";
    case K::NonFiniteRange:
      return "observation range must be finite (got " + base::format_number(a) + ")";
    case K::InvalidInterval:
      return "sample interval must be finite and greater than zero (got " + base::format_number(a) + ")";
    case K::RangeOutsideTrajectory:
      return "requested range " + base::format_number(a) + " m is outside the computed trajectory [" +
             base::format_number(b) + ", " + base::format_number(c) + "] m";
    case K::NonIncreasingDistance:
      return "trajectory distance is not strictly increasing at point " + i + ": " + base::format_number(a) +
             " m then " + base::format_number(b) + " m";
    case K::NonFinitePoint:
      return "trajectory point " + i + " contains a non-finite " + field;
    case K::InvalidPointValue:
      return "trajectory point " + i + " contains an invalid " + field + " value (" + base::format_number(a) + ")";
    case K::InvalidMetadata:
      return "trajectory metadata field " + field + " has an invalid value (" + base::format_number(a) + ")";
    case K::NonFiniteComputedField:
      return "computed observation field " + field + " is not finite";
    case K::ObservationLimitExceeded:
      return "trajectory observation limit of " + i + " exceeded (would produce " + std::to_string(count) + ")";
    case K::ReserveFailed:
      return "could not reserve storage for " + std::to_string(count) + " trajectory observations";
    case K::GridStall:
      return "sample interval " + base::format_number(a) +
             " m cannot produce a strictly increasing distance at grid index " + i + " (" + base::format_number(b) +
             " m then " + base::format_number(c) + " m)";
  }
  // Reached only for a kind value that none of the cases name.
  return "trajectory observation failed";
}


namespace {

using Error = TrajectoryObservationError;
using Kind = TrajectoryObservationError::Kind;

Error error(Kind kind) { return Error{kind}; }
// Unused slots stay 0, so kinds that print no index or value still give a complete error.
Error field_error(Kind kind, std::string field, std::uint64_t index = 0, double value = 0) {
  Error e{kind};
  e.field = std::move(field);
  e.index = index;
  e.a = value;
  return e;
}
// The limit goes into index and the requested count into count, which is the order display()
// prints them in.
Error limit_exceeded(std::uint64_t requested) {
  Error e{Kind::ObservationLimitExceeded};
  e.index = kObservationLimit;
  e.count = requested;
  return e;
}
Error grid_stall(double interval, std::uint64_t index, double previous, double current) {
  Error e{Kind::GridStall};
  e.a = interval;
  e.index = index;
  e.b = previous;
  e.c = current;
  return e;
}

// Checks run in a fixed order and the first failure is returned: empty, mass, line-of-sight
// height, sound speed, then point by point. Negated comparisons such as !(mass > 0) also reject
// NaN.
base::Result<void, Error> check_result(const engine::TrajectoryResult& result) {
  if (result.points.empty()) return base::Err(error(Kind::NoPoints));
  const double mass = result.projectile_mass_kg;
  if (!(std::isfinite(mass) && mass > 0))
    return base::Err(field_error(Kind::InvalidMetadata, "projectile_mass_kg", 0, mass));
  const double line_of_sight = result.line_of_sight_height_m;
  if (!std::isfinite(line_of_sight))
    return base::Err(field_error(Kind::InvalidMetadata, "line_of_sight_height_m", 0, line_of_sight));
  const double sound = result.station_speed_of_sound_mps;
  if (!(std::isfinite(sound) && sound > 0))
    return base::Err(field_error(Kind::InvalidMetadata, "station_speed_of_sound_mps", 0, sound));
  for (std::size_t i = 0; i < result.points.size(); ++i) {
    const engine::TrajectoryPoint& p = result.points[i];
    const std::pair<const char*, double> finite[] = {
        {"time", p.time},           {"position.x", p.position.x},
        {"position.y", p.position.y}, {"position.z", p.position.z},
        {"velocity_magnitude", p.velocity_magnitude}, {"kinetic_energy", p.kinetic_energy},
    };
    for (const auto& [name, value] : finite)
      if (!std::isfinite(value)) return base::Err(field_error(Kind::NonFinitePoint, name, i));
    // These values are already known to be finite, so only a negative value can fail here.
    const std::pair<const char*, double> not_negative[] = {
        {"time", p.time}, {"velocity_magnitude", p.velocity_magnitude}, {"kinetic_energy", p.kinetic_energy}};
    for (const auto& [name, value] : not_negative)
      if (value < 0) return base::Err(field_error(Kind::InvalidPointValue, name, i, value));
    // Strictly rising x is what the std::lower_bound search and the interpolation in
    // observation_at_range_validated rely on.
    if (i >= 1 && !(result.points[i - 1].position.x < p.position.x)) {
      Error e{Kind::NonIncreasingDistance};
      e.index = i;
      e.a = result.points[i - 1].position.x;
      e.b = p.position.x;
      return base::Err(e);
    }
  }
  return {};
}

// Number of observations (grid distances below the last point, plus the
// terminal one), or the limit error.
base::Result<std::uint64_t, Error> observation_count(double first, double last, double interval) {
  auto grid = [&](std::uint64_t k) { return static_cast<double>(k) * interval + first; };
  const double span = last - first;
  std::uint64_t n = 0;
  if (span > 0) {
    // fmax keeps at least one grid step when span/interval is positive but so small that ceil
    // gives 0.
    const double q = std::fmax(std::ceil(span / interval), 1.0);
    constexpr double kTwoTo64 = 18446744073709551616.0;
    // An infinite quotient, or one that cannot fit in uint64, is reported with the largest uint64
    // as the requested count.
    if (!std::isfinite(q) || q >= kTwoTo64) return base::Err(limit_exceeded(18446744073709551615ull));
    if (q > static_cast<double>(kObservationLimit)) return base::Err(limit_exceeded(static_cast<std::uint64_t>(q) + 1));
    n = static_cast<std::uint64_t>(q);
  }
  // Correct the rounding of the quotient by one either way.
  const std::uint64_t m = (n >= 1 && grid(n - 1) >= last) ? n - 1 : n;
  const std::uint64_t g = grid(m) < last ? m + 1 : m;
  // The limit counts the terminal observation too, so 10000 grid distances already exceed it.
  if (g + 1 > kObservationLimit) return base::Err(limit_exceeded(g + 1));
  return g + 1;
}

}  // namespace

base::Result<TrajectoryObservation, TrajectoryObservationError> observation_at_range_validated(
    const engine::TrajectoryResult& result, double r) {
  if (!std::isfinite(r)) {
    Error e{Kind::NonFiniteRange};
    e.a = r;
    return base::Err(e);
  }
  const auto& points = result.points;
  if (points.empty()) return base::Err(error(Kind::NoPoints));
  const double first = points.front().position.x;
  const double last = points.back().position.x;
  // The range has been checked to be finite above, so this rejects only ranges beyond either end
  // point.
  if (!(first <= r && r <= last)) {
    Error e{Kind::RangeOutsideTrajectory};
    e.a = r;
    e.b = first;
    e.c = last;
    return base::Err(e);
  }
  // Finds the first point with x >= r. It exists because r <= last, and it is not the first point
  // unless r == first, which the exact-match branch handles; so it - 1 below is valid.
  auto it = std::lower_bound(points.begin(), points.end(), r,
                             [](const engine::TrajectoryPoint& p, double x) { return p.position.x < x; });
  double time, height, lateral, speed;
  if (it->position.x == r) {
    time = it->time;
    height = it->position.y;
    lateral = it->position.z;
    speed = it->velocity_magnitude;
  } else {
    const engine::TrajectoryPoint& a = *(it - 1);
    const engine::TrajectoryPoint& b = *it;
    auto computed = [](double value, const char* name) -> base::Result<double, Error> {
      if (!std::isfinite(value)) return base::Err(field_error(Kind::NonFiniteComputedField, name));
      return value;
    };
    auto span = computed(b.position.x - a.position.x, "interpolation_span_m");
    if (!span) return base::Err(span.error());
    auto offset = computed(r - a.position.x, "interpolation_offset_m");
    if (!offset) return base::Err(offset.error());
    // Example: a.x = 100, b.x = 200, r = 150 gives f = 0.5, so time, height, lateral and speed
    // each lie halfway between the two points.
    auto fraction = computed(*offset / *span, "interpolation_fraction");
    if (!fraction) return base::Err(fraction.error());
    const double f = *fraction;
    auto t = computed((b.time - a.time) * f + a.time, "time_s");
    if (!t) return base::Err(t.error());
    auto y = computed((b.position.y - a.position.y) * f + a.position.y, "drop_m");
    if (!y) return base::Err(y.error());
    auto z = computed((b.position.z - a.position.z) * f + a.position.z, "windage_m");
    if (!z) return base::Err(z.error());
    auto v = computed((b.velocity_magnitude - a.velocity_magnitude) * f + a.velocity_magnitude, "speed_mps");
    if (!v) return base::Err(v.error());
    time = *t;
    height = *y;
    lateral = *z;
    speed = *v;
  }
  TrajectoryObservation o;
  // Energy comes from the interpolated speed (½·m·v²), not from the points' kinetic_energy.
  o.energy_j = result.projectile_mass_kg * 0.5 * speed * speed;
  if (!std::isfinite(o.energy_j)) return base::Err(field_error(Kind::NonFiniteComputedField, "energy_j"));
  // Positive when the trajectory is below the line of sight.
  o.drop_m = result.line_of_sight_height_m - height;
  if (!std::isfinite(o.drop_m)) return base::Err(field_error(Kind::NonFiniteComputedField, "drop_m"));
  o.mach = speed / result.station_speed_of_sound_mps;
  if (!std::isfinite(o.mach)) return base::Err(field_error(Kind::NonFiniteComputedField, "mach"));
  o.distance_m = r;
  o.time_s = time;
  o.speed_mps = speed;
  o.windage_m = lateral;
  const std::pair<const char*, double> finite[] = {
      {"distance_m", o.distance_m}, {"time_s", o.time_s}, {"speed_mps", o.speed_mps}, {"windage_m", o.windage_m}};
  for (const auto& [name, value] : finite)
    if (!std::isfinite(value)) return base::Err(field_error(Kind::NonFiniteComputedField, name));
  // Four is the number of flag kinds, so no reallocation follows.
  o.flags.reserve(4);
  // The two ranges overlap: Mach 0.9 is flagged both Transonic and Subsonic.
  if (o.mach >= 0.8 && o.mach <= 1.2) o.flags.push_back(ObservationFlag::Transonic);
  if (o.mach < 1.0) o.flags.push_back(ObservationFlag::Subsonic);
  // Terminal only for an exact match with the last point's distance; GroundThreshold is added only
  // together with Terminal.
  const bool terminal = r == last;
  if (terminal) o.flags.push_back(ObservationFlag::Terminal);
  if (terminal && result.termination == engine::TerminationReason::GroundThreshold)
    o.flags.push_back(ObservationFlag::GroundThreshold);
  return o;
}

base::Result<std::vector<TrajectoryObservation>, TrajectoryObservationError> sample_observations(
    const engine::TrajectoryResult& result, double interval) {
  if (base::Result<void, Error> checked = check_result(result); !checked) return base::Err(checked.error());
  if (!(std::isfinite(interval) && interval > 0)) {
    Error e{Kind::InvalidInterval};
    e.a = interval;
    return base::Err(e);
  }
  const double first = result.points.front().position.x;
  const double last = result.points.back().position.x;
  // Two finite distances can still differ by more than the largest double.
  if (!std::isfinite(last - first)) return base::Err(field_error(Kind::NonFiniteComputedField, "trajectory_span_m"));
  base::Result<std::uint64_t, Error> count = observation_count(first, last, interval);
  if (!count) return base::Err(count.error());

  std::vector<TrajectoryObservation> list;
  // A failed reservation becomes a ReserveFailed error rather than an exception.
  try {
    list.reserve(static_cast<std::size_t>(*count));
  } catch (const std::bad_alloc&) {
    Error e{Kind::ReserveFailed};
    e.count = *count;
    return base::Err(e);
  }
  auto add = [&](double r) -> base::Result<void, Error> {
    auto o = observation_at_range_validated(result, r);
    if (!o) return base::Err(o.error());
    list.push_back(std::move(o).value());
    return {};
  };
  // count − 1 grid distances precede the terminal observation, so a count of 1 adds only the
  // terminal one.
  if (*count > 1) {
    const std::uint64_t grid_count = *count - 1;
    double previous = 0.0 * interval + first;
    if (!(first < last)) return base::Err(grid_stall(interval, 0, first, previous));
    if (auto made = add(previous); !made) return base::Err(made.error());
    for (std::uint64_t k = 1; k < grid_count; ++k) {
      const double d = static_cast<double>(k) * interval + first;
      // Each grid distance must rise strictly and stay below last. Example: with first = 1e17 and
      // interval 1, 1e17 + 1 rounds back to 1e17 in a double, so k = 1 stalls.
      if (!(previous < d) || !(d < last)) return base::Err(grid_stall(interval, k, previous, d));
      if (auto made = add(d); !made) return base::Err(made.error());
      previous = d;
    }
  }
  auto terminal = observation_at_range_validated(result, last);
  if (!terminal) return base::Err(terminal.error());
  // Replaces rather than appends, so the last distance is reported once.
  if (!list.empty() && list.back().distance_m == last) {
    list.back() = std::move(terminal).value();
  } else {
    list.push_back(std::move(terminal).value());
  }
  return list;
}

}  // namespace orvane::contract
