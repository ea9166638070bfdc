// The BC-fit objective: how well one candidate ballistic coefficient
// reproduces observed drops or observed velocities at known distances.
//
// estimate_bc_fit fixes the shot (projectile, rifle, station atmosphere) and
// the observations and gives a scoring function. Scoring a candidate BC
// builds the engine's default record with that BC and the context's muzzle
// velocity, drag model, mass, diameter and sight height; zeroes it, when the
// context has a zero range, in calm air with the sight height as the height
// to hit; solves it in calm air out to kSolveRangeFactor × the largest
// distance; and reads the path at each observed distance: the speed for
// velocity data, the reference height minus the path's height for drop
// data. The reading takes the first point at or beyond the distance (x ≥ d)
// and interpolates linearly in x from the point before it; the first point,
// or two points closer than kCoincidentPointsM, give the point's own value.
// The score is the sum of squared differences from the observations, in SI
// units.
//
// A candidate has no score when zeroing or the solve fails, when an
// observation lies beyond the path's last point, or when there are no
// observations; the engine's errors are dropped. An observed distance that
// is not a number lies nowhere on the path, so it too leaves the candidate
// without a score. Observed values that are not finite are not refused here:
// they make the score infinite or not a number, which a search taking only
// strictly smaller finite scores never picks.
//
// The context is read-only, so one objective may score candidates on
// several threads at once.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/cli_api.h"

namespace orvane::engine {

// The solve runs this many times the largest observed distance.
inline constexpr double kSolveRangeFactor = 1.5;
// Two path points closer than this in x are read as one.
inline constexpr double kCoincidentPointsM = 1e-9;

// One observation: a downrange distance and what was seen there, a drop
// below the reference height (m) or a speed (m/s).
struct BcFitObservation {
  double distance_m = 0.0;
  double value = 0.0;
  friend bool operator==(const BcFitObservation&, const BcFitObservation&) = default;
};

// Everything the objective holds fixed, SI units.
struct BcFitContext {
  double muzzle_velocity_mps = 0.0;
  DragModel drag_model = DragModel::G1;
  double bullet_mass_kg = 0.0;
  double bullet_diameter_m = 0.0;
  double sight_height_m = 0.0;        // also the height zeroing aims at
  std::optional<double> zero_range_m;  // zero the launch angle here when given
  AtmosphericConditions atmosphere;
  double largest_distance_m = 0.0;    // the solve runs to kSolveRangeFactor × this
  std::vector<BcFitObservation> observations;
  bool velocity_basis = false;        // true: speeds; false: drops
  double reference_height_m = 0.0;    // drops are measured below this height
};

class BcFitObjective {
 public:
  explicit BcFitObjective(BcFitContext context) : context_(std::move(context)) {}

  // The sum of squared errors of candidate `bc`, or nothing.
  std::optional<double> operator()(double bc) const;

  const BcFitContext& context() const { return context_; }

 private:
  BcFitContext context_;
};

BcFitObjective estimate_bc_fit(BcFitContext context);

}  // namespace orvane::engine
