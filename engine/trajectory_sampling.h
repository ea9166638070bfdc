// Fixed-interval sampling of a solved path.
//
// The integrator's points fall at irregular distances; reports want values
// every `interval` metres. sample_trajectory interpolates the path linearly
// in x at 0, step, 2·step, … up to the end of the path (plus a tolerance of
// 0.1 m) and marks three kinds of event: crossings of the line of sight,
// the samples nearest to the Mach transitions the solve recorded, and the
// apex above the line of sight. projected_sample_count is the one source of
// the sample count; the solve's input checks call it too, so that an
// over-long list is refused before any integration. Errors are plain texts.
//
// sample_at_distances reads the same path at distances a caller chooses
// (the rows of a range table, which need not lie on any fixed grid), with
// the same interpolation: a distance on a grid point gets that sample's
// values exactly. The path covers the muzzle (x = 0) to its end plus the
// same 0.1 m tolerance; a distance outside that gets nothing rather than
// the values held at either end, which belong to another distance.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "engine/trajectory_result.h"
#include "engine/vector3.h"

namespace orvane::engine::trajectory_sampling {

inline constexpr std::size_t kSampleLimit = 250000;
inline constexpr double kSmallestIntervalM = 0.1;
inline constexpr double kSmallestEndDistanceM = 1e-9;
inline constexpr double kEndToleranceM = 0.1;
inline constexpr double kLineOfSightToleranceM = 1e-6;

// The solved path as the sampler reads it. The three per-point sequences
// have one entry per point; positions rise in x.
struct TrajectoryData {
  std::vector<double> times;                // s
  std::vector<Vector3> positions;           // m
  std::vector<Vector3> velocities;          // only the length (the speed) is used
  std::vector<double> transonic_distances;  // m, Mach transitions in recorded order
};

// The times, positions and speeds of solved points, in their order; no
// Mach transitions.
TrajectoryData path_data(std::span<const engine::TrajectoryPoint> points);

// Number of samples over `range_m` at `interval_m`; 0 for a range below
// 1e-9 m or an interval ≤ 0. Fails on a non-finite range or interval and on
// more than 250000 samples.
base::Result<std::size_t> projected_sample_count(double range_m, double interval_m);

// Piecewise-linear lookup of `ys` at `x` over rising `xs`, held at the ends;
// 0 when the columns differ in length or are empty.
double interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x);

// Samples the path. The line of sight runs straight from
// (0, sight_line_height_at_muzzle_m) to (end_distance_m,
// sight_line_height_at_end_m); `drop_m` is measured below it.
base::Result<std::vector<TrajectorySample>> sample_trajectory(const TrajectoryData& data,
                                                        double end_distance_m,
                                                        double sight_line_height_at_muzzle_m,
                                                        double sight_line_height_at_end_m,
                                                        double interval_m, double mass_kg);

// The path's values at each of `distances_m`, in the order given, without
// flags; nothing for a distance before the muzzle, more than 0.1 m past
// `end_distance_m`, or not a number, and for every distance when the end
// lies below 1e-9 m. The line of sight is that of sample_trajectory.
std::vector<std::optional<TrajectorySample>> sample_at_distances(
    const TrajectoryData& data, double end_distance_m, double sight_line_height_at_muzzle_m,
    double sight_line_height_at_end_m, std::span<const double> distances_m, double mass_kg);

}  // namespace orvane::engine::trajectory_sampling
