/*
 * Turns an imperial TruingShot into an engine record and atmosphere once, then for each candidate
 * velocity and BC zeroes a copy of the prepared solver, solves it past the range and reads the
 * drop below the line of sight. drop_at runs zero_angle_rad, path_when_zeroed and drop_on_path in
 * that order, passing the zero angle from the first into the second. Each step's failure ends the
 * call with its error. The solving steps work on their own copies of prepared_, so calls never
 * change the model. solve_trajectory_drop builds a shot from loose arguments and makes one such
 * call.
 */
#include "analysis/truing_drop_model.h"

#include <cmath>
#include <utility>

#include "analysis/sampled_trajectory.h"
#include "base/command_units.h"
#include "base/text_format.h"

namespace orvane::analysis {
namespace {

using truing::kDropModelKgPerGrain;
using truing::kMachineEpsilon;
using truing::kRangeMarginM;
using truing::kTimeStepS;

engine::BallisticInputs truing_record(const TruingShot& shot) {
  engine::BallisticInputs inputs;
  inputs.bullet_mass = shot.weight_gr * kDropModelKgPerGrain;  // the model's own grain
  inputs.bullet_diameter = shot.diameter_in * base::kMetresPerInch;
  // The length estimate reads the diameter and mass assigned just above, so those two must be set
  // first.
  inputs.bullet_length = record_bullet_length_m(inputs.bullet_diameter, inputs.bullet_mass);
  // path_when_zeroed replaces this with the zero angle on every call.
  inputs.muzzle_angle = 0.0;
  inputs.sight_height = shot.sight_height_in * base::kMetresPerInch;
  inputs.drag_model = engine_drag_model(shot.drag_model);
  inputs.bc_segments = shot.bc_segments;
  // Segments are used exactly when the shot supplies them; otherwise the single bc_value set per
  // call applies.
  inputs.use_bc_segments = shot.bc_segments.has_value();
  return inputs;
}

engine::AtmosphericConditions truing_atmosphere(const TruingShot& shot) {
  // Temperature, pressure and altitude go through the imperial CommandUnits conversions; humidity
  // passes through as a percentage.
  const base::CommandUnits imperial(base::UnitSystem::Imperial);
  return engine::AtmosphericConditions{imperial.temperature_c(shot.temperature_f),
                               imperial.pressure_hpa(shot.pressure_inhg), shot.humidity_percent,
                               imperial.altitude_m(shot.altitude_ft)};
}

// The drop at `range_m` from the time-ordered points of a solved path.
base::Result<DropAtRange, TruingError> drop_from_points(const std::vector<engine::TrajectoryPoint>& points,
                                                  double range_m, double sight_height_m,
                                                  bool interpolate) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const engine::Vector3& here = points[i].position;
    // The negated comparison sends a NaN x to continue, because every comparison with NaN is
    // false.
    if (!(here.x >= range_m)) continue;
    // At the first point there is no earlier point to interpolate from.
    if (!interpolate || i == 0) return DropAtRange{sight_height_m - here.y, here.x};
    const engine::Vector3& before = points[i - 1].position;
    // Guards the division below when the two points share (almost) the same x.
    if (std::fabs(here.x - before.x) < kMachineEpsilon)
      return DropAtRange{sight_height_m - here.y, here.x};
    // Example: before (99 m, 0.10 m), here (101 m, 0.06 m), range 100 m gives height 0.10 - 0.04 ×
    // 1 / 2 = 0.08 m; with a 0.0508 m sight height the drop is -0.0292 m, above the line.
    const double height = before.y + (here.y - before.y) * (range_m - before.x) / (here.x - before.x);
    return DropAtRange{sight_height_m - height, range_m};
  }
  // Also reached for an empty point list.
  return base::Err(TruingError("Trajectory didn't reach target range"));
}

}  // namespace

std::string TruingError::debug_form() const {
  // An engine error is rebuilt as an OrvaneError to reuse its debug form; a truing message is only
  // quoted.
  return from_engine_ ? engine::OrvaneError(message_).debug() : base::debug_quote(message_);
}

// The solver is built once with calm wind and the converted atmosphere; velocity, BC, target
// distance, angle, range and step are filled in per call.
TruingDropModel::TruingDropModel(const TruingShot& shot)
    : prepared_(truing_record(shot), engine::WindConditions{}, truing_atmosphere(shot), false),
      zero_distance_m_(shot.zero_distance_yd * base::kMetresPerYard),
      sight_height_m_(shot.sight_height_in * base::kMetresPerInch) {}

base::Result<DropAtRange, TruingError> TruingDropModel::drop_at(double muzzle_velocity_fps, double bc,
                                                          double range_yd, bool interpolate) const {
  auto angle = zero_angle_rad(muzzle_velocity_fps, bc);
  if (!angle) return base::Err(std::move(angle).error());
  auto path = path_when_zeroed(muzzle_velocity_fps, bc, *angle, range_yd);
  if (!path) return base::Err(std::move(path).error());
  return drop_on_path(*path, range_yd, interpolate);
}

// A copy of the prepared solver is the record the zeroing and the solve
// would have been built from: nothing the constructor derives depends on the
// velocity, the BC or the target distance, and the zeroing reads neither the
// target distance nor the solver's range and time step.
base::Result<double, TruingError> TruingDropModel::zero_angle_rad(double muzzle_velocity_fps,
                                                            double bc) const {
  // A local copy keeps prepared_ untouched, so concurrent const calls share no solver state.
  engine::TrajectorySolver solver = prepared_;
  solver.inputs.muzzle_velocity = muzzle_velocity_fps * base::kMetresPerFoot;
  solver.inputs.bc_value = bc;
  auto zero = solver.calculate_and_set_zero_angle(zero_distance_m_, sight_height_m_);
  // Wrapping the engine error marks it from_engine.
  if (!zero) return base::Err(TruingError(std::move(zero).error()));
  return *zero;
}

base::Result<std::vector<engine::TrajectoryPoint>, TruingError> TruingDropModel::path_when_zeroed(
    double muzzle_velocity_fps, double bc, double zero_angle_rad, double range_yd) const {
  const double range_m = range_yd * base::kMetresPerYard;
  engine::TrajectorySolver solver = prepared_;
  solver.inputs.muzzle_velocity = muzzle_velocity_fps * base::kMetresPerFoot;
  solver.inputs.bc_value = bc;
  // Both the target distance and the maximum range extend 100 m past the range, so the path has a
  // point at or beyond the range even with steps metres long.
  solver.inputs.target_distance = range_m + kRangeMarginM;
  solver.inputs.muzzle_angle = zero_angle_rad;
  solver.max_range = range_m + kRangeMarginM;
  solver.time_step = kTimeStepS;
  auto solved = solver.solve();
  if (!solved) return base::Err(TruingError(std::move(solved).error()));
  return std::move(solved->points);
}

base::Result<DropAtRange, TruingError> TruingDropModel::drop_on_path(
    const std::vector<engine::TrajectoryPoint>& points, double range_yd, bool interpolate) const {
  // The range is converted to metres here; the sight height is the one the constructor converted.
  return drop_from_points(points, range_yd * base::kMetresPerYard, sight_height_m_, interpolate);
}

base::Result<DropAtRange, TruingError> solve_trajectory_drop(
    base::DragModelArg drag_model, const std::optional<std::vector<engine::BcSegment>>& bc_segments,
    bool interpolate, double muzzle_velocity_fps, double bc, double weight_gr,
    double diameter_in, double zero_distance_yd, double range_yd, double sight_height_in,
    double temperature_f, double pressure_inhg, double humidity_percent, double altitude_ft) {
  TruingShot shot;
  shot.drag_model = drag_model;
  shot.bc_segments = bc_segments;
  shot.weight_gr = weight_gr;
  shot.diameter_in = diameter_in;
  shot.zero_distance_yd = zero_distance_yd;
  shot.sight_height_in = sight_height_in;
  shot.temperature_f = temperature_f;
  shot.pressure_inhg = pressure_inhg;
  shot.humidity_percent = humidity_percent;
  shot.altitude_ft = altitude_ft;
  // A fresh model is prepared on every call; repeated calls for one shot are cheaper through a
  // single TruingDropModel.
  return TruingDropModel(shot).drop_at(muzzle_velocity_fps, bc, range_yd, interpolate);
}

}  // namespace orvane::analysis
