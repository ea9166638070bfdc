/*
 * Scores candidate BCs for a fit. Each call rebuilds the ballistic inputs from the fixed context,
 * zeroes them when asked, and solves one calm-air trajectory. It then compares that trajectory
 * with every observation through path_value_at. Any failure along the way drops the candidate
 * rather than scoring it.
 */
#include "engine/bc_fit.h"

#include <cmath>
#include <span>
#include <utility>

#include "engine/trajectory_result.h"

namespace orvane::engine {
namespace {

// The value the path shows at `distance_m`, or nothing when no point lies at
// or beyond it. The comparison is x ≥ d so that a distance that is not a
// number matches no point.
std::optional<double> path_value_at(std::span<const TrajectoryPoint> points, double distance_m,
                                    bool velocity_basis, double reference_height_m) {
  auto value_of = [&](const TrajectoryPoint& point) {
    // A drop is the reference height minus the path's height, so a path 0.3 m below a reference
    // height of 0 reads 0.3.
    return velocity_basis ? point.velocity_magnitude : reference_height_m - point.position.y;
  };
  for (std::size_t k = 0; k < points.size(); ++k) {
    const double x = points[k].position.x;
    if (!(x >= distance_m)) continue;
    // A distance at or before the first point reads that point's value without interpolating.
    if (k == 0) return value_of(points[k]);
    const double previous_x = points[k - 1].position.x;
    if (std::abs(x - previous_x) < kCoincidentPointsM) return value_of(points[k]);
    const double before = value_of(points[k - 1]);
    const double after = value_of(points[k]);
    // Example: points at 100 m (0.1) and 200 m (0.3) read 0.2 at 150 m.
    return before + (after - before) * (distance_m - previous_x) / (x - previous_x);
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> BcFitObjective::operator()(double bc) const {
  const BcFitContext& c = context_;
  if (c.observations.empty()) return std::nullopt;

  BallisticInputs inputs;
  inputs.bc_value = bc;
  inputs.muzzle_velocity = c.muzzle_velocity_mps;
  inputs.drag_model = c.drag_model;
  inputs.bullet_mass = c.bullet_mass_kg;
  inputs.bullet_diameter = c.bullet_diameter_m;
  inputs.sight_height = c.sight_height_m;

  const WindConditions calm{};
  // Without a zero range, the muzzle angle of the default-constructed inputs is kept.
  if (c.zero_range_m) {
    auto angle = calculate_zero_angle_with_conditions(inputs, calm, c.atmosphere, *c.zero_range_m,
                                                      c.sight_height_m);
    if (!angle) return std::nullopt;
    inputs.muzzle_angle = *angle;
  }

  TrajectorySolver solver = TrajectorySolver::new_with_station_atmosphere_resolution(
      std::move(inputs), calm, c.atmosphere, false);
  // Running past the largest distance lets the farthest observation find a point at or beyond it.
  solver.max_range = kSolveRangeFactor * c.largest_distance_m;
  auto solved = solver.solve();
  if (!solved) return std::nullopt;

  double sum = 0.0;
  for (const BcFitObservation& observed : c.observations) {
    const auto model = path_value_at(solved->points, observed.distance_m, c.velocity_basis,
                                     c.reference_height_m);
    // One observation that lies off the path discards the whole candidate, not just that one term.
    if (!model) return std::nullopt;
    const double error = *model - observed.value;
    sum += error * error;
  }
  return sum;
}

BcFitObjective estimate_bc_fit(BcFitContext context) { return BcFitObjective(std::move(context)); }

}  // namespace orvane::engine
