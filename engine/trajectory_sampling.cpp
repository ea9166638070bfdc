/*
 * Turns a solved path into samples, either on a fixed grid of distances or at distances a caller
 * lists. PathReader splits the positions into x, y and z columns and the velocities into speeds
 * once. It then answers any distance by interpolating every column against x. sample_trajectory
 * takes its count from projected_sample_count, which also enforces the sample limit, reads the
 * path at 0, step, 2·step and so on, then appends flags: zero crossings, Mach transitions, apex.
 * sample_at_distances uses the same reader without flags.
 */
#include "engine/trajectory_sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::engine::trajectory_sampling {
namespace {

std::string sample_limit_message() {
  return "trajectory sample limit of " + std::to_string(kSampleLimit) + " exceeded";
}

// The path split into columns once, read at any distance by linear
// interpolation in x; drop is measured below the straight line of sight.
class PathReader {
 public:
  // times_ refers to data.times instead of holding its own column, so a reader must not outlive
  // its TrajectoryData. The slope divides by end_distance_m; both callers build a reader only once
  // the end is at least kSmallestEndDistanceM.
  PathReader(const TrajectoryData& data, double end_distance_m, double sight_at_muzzle_m,
             double sight_at_end_m, double mass_kg)
      : times_(data.times),
        xs_(data.positions.size()),
        ys_(data.positions.size()),
        zs_(data.positions.size()),
        speeds_(data.velocities.size()),
        sight_at_muzzle_m_(sight_at_muzzle_m),
        sight_slope_((sight_at_end_m - sight_at_muzzle_m) / end_distance_m),
        mass_kg_(mass_kg) {
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
      xs_[i] = data.positions[i].x;
      ys_[i] = data.positions[i].y;
      zs_[i] = data.positions[i].z;
    }
    for (std::size_t i = 0; i < data.velocities.size(); ++i) speeds_[i] = data.velocities[i].norm();
  }

  TrajectorySample sample_at(double d) const {
    const double speed = interpolate(xs_, speeds_, d);
    TrajectorySample sample;
    sample.distance_m = d;
    // Line-of-sight height at d minus path height: with the sight 0.05 m up at both ends and the
    // path at y = -0.10 m, the drop is 0.15 m; a path above the line gives a negative drop.
    sample.drop_m = sight_at_muzzle_m_ + d * sight_slope_ - interpolate(xs_, ys_, d);
    sample.wind_drift_m = interpolate(xs_, zs_, d);
    sample.velocity_mps = speed;
    sample.energy_j = 0.5 * mass_kg_ * speed * speed;
    sample.time_s = interpolate(xs_, times_, d);
    return sample;
  }

 private:
  const std::vector<double>& times_;
  std::vector<double> xs_, ys_, zs_, speeds_;
  double sight_at_muzzle_m_;
  double sight_slope_;
  double mass_kg_;
};

void mark_zero_crossings(std::vector<TrajectorySample>& samples) {
  if (samples.size() < 2) return;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double drop = samples[i].drop_m;
    // A sample is flagged when it lies within 1e-6 m of the line, or when the drop has come from
    // beyond the tolerance on one side to within or past it since the previous sample. The later
    // sample carries the flag: drops -0.02 then 0.03 flag the second. Fewer than two samples get
    // no flag at all.
    bool crossing = std::fabs(drop) <= kLineOfSightToleranceM;
    if (i > 0) {
      const double previous = samples[i - 1].drop_m;
      const double tol = kLineOfSightToleranceM;
      crossing = crossing || (previous < -tol && drop >= -tol) || (previous > tol && drop <= tol);
    }
    if (crossing) samples[i].flags.push_back(SampleFlag::ZeroCrossing);
  }
}

// Each recorded transition marks the sample nearest to it; a tie goes to the
// earlier sample.
void mark_mach_transitions(std::vector<TrajectorySample>& samples,
                           const std::vector<double>& transonic_distances) {
  if (samples.empty()) return;
  for (double transition_m : transonic_distances) {
    // lower_bound relies on distances rising, which holds for samples built at i·step. A
    // transition past every sample falls back to the last one.
    auto found = std::lower_bound(
        samples.begin(), samples.end(), transition_m,
        [](const TrajectorySample& s, double d) { return s.distance_m < d; });
    std::size_t index = found == samples.end() ? samples.size() - 1
                                               : static_cast<std::size_t>(found - samples.begin());
    if (index > 0) {
      const double here = std::fabs(samples[index].distance_m - transition_m);
      const double before = std::fabs(samples[index - 1].distance_m - transition_m);
      // Ties go to the earlier sample: samples at 0, 10, 20 and a transition at 15 flag the one at
      // 10. Several transitions may flag the same sample more than once.
      if (here >= before) --index;
    }
    samples[index].flags.push_back(SampleFlag::MachTransition);
  }
}

// The earliest sample with the least drop, when it lies above the first
// sample's height relative to the line of sight.
void mark_apex(std::vector<TrajectorySample>& samples, double end_distance_m) {
  if (samples.size() < 3 || samples[1].distance_m > end_distance_m) return;
  double least_drop = std::fmin(samples[0].drop_m, samples[1].drop_m);
  std::size_t candidate = 1;
  // found starts true only when sample 1 already lies above sample 0. Later, strictly smaller
  // drops move the candidate, so the earliest of equal minima wins. Drops 0.05, 0.02, -0.01, 0.03
  // flag index 2; drops 0.05, 0.06, 0.2 flag nothing.
  bool found = samples[0].drop_m > samples[1].drop_m;
  for (std::size_t i = 2; i < samples.size(); ++i) {
    // Samples the end tolerance admits past end_distance_m are never apex candidates.
    if (samples[i].distance_m > end_distance_m) break;
    if (samples[i].drop_m < least_drop) {
      found = true;
      candidate = i;
      least_drop = samples[i].drop_m;
    }
  }
  if (found) samples[candidate].flags.push_back(SampleFlag::Apex);
}

}  // namespace

base::Result<std::size_t> projected_sample_count(double range_m, double interval_m) {
  if (!std::isfinite(range_m) || !std::isfinite(interval_m))
    return base::Err("trajectory sampling range and interval must be finite");
  // A negative or tiny range, or a non-positive interval, means no samples rather than an error.
  if (range_m < kSmallestEndDistanceM || interval_m <= 0.0) return std::size_t{0};
  const double step = std::fmax(interval_m, kSmallestIntervalM);
  // Counted in floating point and compared with the limit before any
  // conversion, so a huge range cannot overflow the integer.
  double n = std::ceil(range_m / step);
  if (!(n <= static_cast<double>(kSampleLimit))) return base::Err(sample_limit_message());
  // When n·step still lies within the end tolerance, a point exists there too. Range 100 at
  // interval 10 gives n = 10, and 100 ≤ 100.1, so 11 samples at 0..100; range 105 gives n = 11,
  // and 110 > 105.1, so again 11.
  if (n * step <= range_m + kEndToleranceM) n += 1.0;
  // Checked again because the added sample can carry a count of exactly kSampleLimit past the
  // limit.
  if (n > static_cast<double>(kSampleLimit)) return base::Err(sample_limit_message());
  return static_cast<std::size_t>(n);
}

double interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  if (xs.size() != ys.size() || xs.empty()) return 0.0;
  if (x <= xs.front()) return ys.front();
  if (x >= xs.back()) return ys.back();
  std::size_t lo = 0;
  std::size_t hi = xs.size() - 1;
  // The search keeps xs[lo] ≤ x < xs[hi]: for xs {0, 10, 20}, ys {0, 5, 8} and x = 15 it stops at
  // lo = 1, hi = 2 and returns 5 + 5·3/10 = 6.5.
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (x >= xs[mid])
      lo = mid;
    else
      hi = mid;
  }
  const double span = xs[hi] - xs[lo];
  // Repeated x values give a zero span, so the lower point's value is returned instead of dividing
  // by it.
  if (std::fabs(span) < std::numeric_limits<double>::epsilon()) return ys[lo];
  return ys[lo] + (x - xs[lo]) * (ys[hi] - ys[lo]) / span;
}

TrajectoryData path_data(std::span<const engine::TrajectoryPoint> points) {
  TrajectoryData data;
  data.times.reserve(points.size());
  data.positions.reserve(points.size());
  data.velocities.reserve(points.size());
  for (const engine::TrajectoryPoint& p : points) {
    data.times.push_back(p.time);
    data.positions.push_back(p.position);
    // Only the speed is kept, stored along z so that its norm gives the speed back;
    // transonic_distances stays empty.
    data.velocities.push_back({0.0, 0.0, p.velocity_magnitude});
  }
  return data;
}

base::Result<std::vector<TrajectorySample>> sample_trajectory(const TrajectoryData& data,
                                                        double end_distance_m,
                                                        double sight_line_height_at_muzzle_m,
                                                        double sight_line_height_at_end_m,
                                                        double interval_m, double mass_kg) {
  auto count = projected_sample_count(end_distance_m, interval_m);
  if (!count) return base::Err(count.error());
  std::vector<TrajectorySample> samples;
  // A zero count returns before the reader is built, so no flags are set and the slope never
  // divides by a tiny range.
  if (*count == 0) return samples;

  const PathReader path(data, end_distance_m, sight_line_height_at_muzzle_m,
                        sight_line_height_at_end_m, mass_kg);
  const double step = std::fmax(interval_m, kSmallestIntervalM);
  samples.reserve(*count);
  for (std::size_t i = 0; i < *count; ++i) {
    const double d = static_cast<double>(i) * step;
    // A grid point more than 0.1 m past the end is skipped, so the result can hold fewer samples
    // than the count.
    if (d > end_distance_m + kEndToleranceM) continue;
    samples.push_back(path.sample_at(d));
  }

  // Each marker appends, so a sample's flags read zero crossing, then Mach transition, then apex.
  mark_zero_crossings(samples);
  mark_mach_transitions(samples, data.transonic_distances);
  mark_apex(samples, end_distance_m);
  return samples;
}

std::vector<std::optional<TrajectorySample>> sample_at_distances(
    const TrajectoryData& data, double end_distance_m, double sight_line_height_at_muzzle_m,
    double sight_line_height_at_end_m, std::span<const double> distances_m, double mass_kg) {
  std::vector<std::optional<TrajectorySample>> samples(distances_m.size());
  // The negated test also catches a NaN end, leaving every entry empty; a NaN distance below
  // likewise fails both comparisons and stays empty.
  if (!(end_distance_m >= kSmallestEndDistanceM)) return samples;
  const PathReader path(data, end_distance_m, sight_line_height_at_muzzle_m,
                        sight_line_height_at_end_m, mass_kg);
  for (std::size_t i = 0; i < distances_m.size(); ++i) {
    const double d = distances_m[i];
    if (d >= 0.0 && d <= end_distance_m + kEndToleranceM) samples[i] = path.sample_at(d);
  }
  return samples;
}

}  // namespace orvane::engine::trajectory_sampling
