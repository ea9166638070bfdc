#include "engine/zeroing.h"

#include <cmath>
#include <optional>
#include <utility>

#include "engine/cli_api.h"
#include "engine/trajectory_result.h"

namespace orvane::engine {
namespace {

using Height = base::Result<std::optional<double>, OrvaneError>;

// The solver a trial solves: the zeroed one without cant and aerodynamic
// jump, flying to twice the zero distance. Made once per search; each trial
// only changes the angle.
TrajectorySolver trial_solver_of(const TrajectorySolver& solver, double zero_distance_m) {
  TrajectorySolver trial = solver;
  trial.inputs.cant_angle = 0.0;
  trial.inputs.enable_aerodynamic_jump = false;
  trial.max_range = 2.0 * zero_distance_m;
  return trial;
}

// Height y of the trial path at the zero distance, interpolated linearly in
// x; nothing when the path ends short of it.
Height trial_height(TrajectorySolver& trial, double angle_rad, double zero_distance_m) {
  trial.inputs.muzzle_angle = angle_rad;
  // Only the path up to the zero distance matters: the adaptive steps do
  // not depend on max_range, so the points up to the first one past the
  // zero distance are those of the full trial.
  auto solved = trial.solve_points_through(zero_distance_m);
  if (!solved) return base::Err(std::move(solved).error());
  const std::vector<TrajectoryPoint>& points = *solved;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vector3& here = points[i].position;
    if (!(here.x >= zero_distance_m)) continue;
    if (i == 0) return std::optional<double>(here.y);
    const Vector3& before = points[i - 1].position;
    const double q = (zero_distance_m - before.x) / (here.x - before.x);
    return std::optional<double>(before.y + (here.y - before.y) * q);
  }
  return std::optional<double>();
}

OrvaneError zero_error(const char* message) { return OrvaneError::from(message); }

}  // namespace

base::Result<std::optional<double>, OrvaneError> TrajectorySolver::zero_trial_height_at(
    double angle_rad, double zero_distance_m) const {
  TrajectorySolver trial = trial_solver_of(*this, zero_distance_m);
  return trial_height(trial, angle_rad, zero_distance_m);
}

base::Result<double, OrvaneError> TrajectorySolver::calculate_and_set_zero_angle(double zero_distance_m,
                                                                           double target_height_m) {
  TrajectorySolver trial = trial_solver_of(*this, zero_distance_m);
  auto at = [&](double angle) { return trial_height(trial, angle, zero_distance_m); };

  auto h0 = at(0.0);
  if (!h0) return base::Err(h0.error());
  auto h1 = at(zeroing::kFirstBracketRad);
  if (!h1) return base::Err(h1.error());

  double upper = zeroing::kFirstBracketRad;
  if (!*h0 && !*h1)
    return base::Err(zero_error(
        "Cannot find zero angle: trajectory cannot reach target distance at any angle"));
  if (*h0 && !*h1)
    return base::Err(
        zero_error("Cannot find zero angle: high angle trajectory doesn't reach target distance"));
  if (*h0 && *h1 && **h0 - target_height_m < 0.0 && **h1 - target_height_m < 0.0) {
    std::optional<double> widened;
    for (double angle : zeroing::kWiderTrialAnglesRad) {
      auto h = at(angle);  // a failed or short trial is passed over
      if (h && *h && **h > target_height_m) {
        widened = angle;
        break;
      }
    }
    if (!widened)
      return base::Err(zero_error(
          "Cannot find zero angle: target beyond effective range even at maximum angle"));
    upper = *widened;
  }

  double lo = 0.0;
  double hi = upper;
  for (int trial_index = 0; trial_index < zeroing::kMaxBisections; ++trial_index) {
    const double mid = (lo + hi) * 0.5;
    auto h = at(mid);
    if (!h) return base::Err(h.error());
    std::optional<double> zero;
    if (!*h) {
      if (std::fabs(hi - mid) < zeroing::kBracketWidthLimitRad)
        return base::Err(zero_error(
            "Trajectory cannot reach target distance - angle converged without valid solution"));
      lo = mid;
      continue;
    }
    const double error = **h - target_height_m;
    if (std::fabs(error) < zeroing::kHeightToleranceM) {
      zero = mid;
    } else if (std::fabs(hi - lo) < zeroing::kBracketWidthLimitRad) {
      if (!(std::fabs(error) < zeroing::kLooseHeightToleranceM))
        return base::Err(zero_error(
            "Zero angle did not converge: residual height error too large (target not "
            "reachable / not bracketed)"));
      zero = mid;
    } else if (error > 0.0) {
      hi = mid;
    } else {
      lo = mid;
    }
    if (zero) {
      inputs.muzzle_angle = *zero;
      return *zero;
    }
  }
  return base::Err(zero_error("Failed to find zero angle"));
}

base::Result<double, OrvaneError> calculate_zero_angle_with_conditions(
    const BallisticInputs& inputs, const WindConditions& wind,
    const AtmosphericConditions& atmosphere, double zero_distance_m, double target_height_m) {
  TrajectorySolver solver(inputs.clone(), wind, atmosphere, false);
  return solver.calculate_and_set_zero_angle(zero_distance_m, target_height_m);
}

}  // namespace orvane::engine
