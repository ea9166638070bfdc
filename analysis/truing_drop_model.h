// The forward model of velocity truing: how far below the line of sight a
// bullet is at one range, for a candidate muzzle velocity and BC.
//
// Every value arrives in imperial units (grains, inches, yards, ft/s, °F,
// inHg, feet); the model converts them as the command line's imperial units
// do, but for the grain (6.47989e-5 kg here, to the digit), and builds the
// engine record: the estimated bullet length of the table commands' records
// (a solid cylinder of 7600 kg/m³, 1.2 to 6.5 calibers, else 4.5 calibers,
// record_bullet_length_m), the target 100 m beyond the range, no
// effects, calm wind, the station atmosphere passed to the solver. One call
// zeroes the rifle so that the path crosses the line of sight at the zero
// distance (target height = sight height), solves out to the range + 100 m
// with a 1e-4 s time step, and takes the drop at the first point at or
// beyond the range (a point whose x is not a number never qualifies):
//   - without interpolation, or at the first point: that point's height and x;
//   - with interpolation: the height interpolated linearly at the range, and
//     the range itself, unless the two points' x differ by less than the
//     machine epsilon (then that point's height and x).
// Drop = sight height - height, positive below the line of sight. A path
// that never reaches the range fails with "Trajectory didn't reach target
// range"; a zeroing or solve failure is the engine's error unchanged.
//
// TruingDropModel prepares the shot once (record, atmosphere, drag curve
// choice) so that the many calls of one truing only set the velocity and BC,
// zero and solve. Calls are independent and may run on several threads at
// once; the result depends only on the inputs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/unit_factors.h"
#include "base/value_enums.h"
#include "engine/cli_api.h"

namespace orvane::analysis {

namespace truing {
// The drop model's own, shorter grain (not the exact kKgPerGrain of
// base/unit_factors.h): its drops are defined with it.
inline constexpr double kDropModelKgPerGrain = 6.47989e-5;
// The solve runs this far past the observation's range.
inline constexpr double kRangeMarginM = 100.0;
inline constexpr double kTimeStepS = 1e-4;
inline constexpr double kMachineEpsilon = 2.220446049250313e-16;
}  // namespace truing

// The shot of one truing, in imperial units: everything but the muzzle
// velocity, the BC and the range of an observation.
struct TruingShot {
  base::DragModelArg drag_model = base::DragModelArg::G1;
  std::optional<std::vector<engine::BcSegment>> bc_segments;  // velocity bands in ft/s
  double weight_gr = 0.0;
  double diameter_in = 0.0;
  double zero_distance_yd = 100.0;
  double sight_height_in = 2.0;
  double temperature_f = 59.0;
  double pressure_inhg = 29.92;
  double humidity_percent = 50.0;
  double altitude_ft = 0.0;
};

// The error of a truing computation: the engine's error passed on unchanged,
// or a message of the truing itself. Both show their message; at the top of
// the program an engine error keeps its own debug form.
class TruingError {
 public:
  TruingError() = default;
  TruingError(std::string message) : message_(std::move(message)) {}
  TruingError(const char* message) : message_(message) {}
  TruingError(engine::OrvaneError engine_error)
      : message_(std::move(engine_error.message)), from_engine_(true) {}

  const std::string& message() const { return message_; }
  bool from_engine() const { return from_engine_; }
  // `OrvaneError { message: "..." }` for an engine error, else the quoted message.
  std::string debug_form() const;

 private:
  std::string message_;
  bool from_engine_ = false;
};

// Where the drop was taken and how large it is.
struct DropAtRange {
  double drop_m = 0.0;      // below the line of sight
  double distance_m = 0.0;  // the range, or the x of the point used
};

class TruingDropModel {
 public:
  explicit TruingDropModel(const TruingShot& shot);

  base::Result<DropAtRange, TruingError> drop_at(double muzzle_velocity_fps, double bc, double range_yd,
                                           bool interpolate) const;

  // drop_at in parts, for callers that take drops at several ranges for one
  // velocity and BC. The zeroing depends on neither the range nor the
  // interpolation, so its angle serves every range. The path out to the
  // farthest range + 100 m holds, up to any nearer range + 100 m, exactly the
  // points of the solve for that range (the adaptive steps do not depend on
  // where the flight stops, and no step spans 100 m), so a drop read from it
  // is the drop drop_at gives for that range.
  base::Result<double, TruingError> zero_angle_rad(double muzzle_velocity_fps, double bc) const;
  base::Result<std::vector<engine::TrajectoryPoint>, TruingError> path_when_zeroed(double muzzle_velocity_fps,
                                                                     double bc,
                                                                     double zero_angle_rad,
                                                                     double range_yd) const;
  base::Result<DropAtRange, TruingError> drop_on_path(const std::vector<engine::TrajectoryPoint>& points,
                                                double range_yd, bool interpolate) const;

 private:
  engine::TrajectorySolver prepared_;  // velocity, BC and range set per call
  double zero_distance_m_ = 0.0;
  double sight_height_m_ = 0.0;
};

// One call of the model with every input spelled out.
base::Result<DropAtRange, TruingError> solve_trajectory_drop(
    base::DragModelArg drag_model, const std::optional<std::vector<engine::BcSegment>>& bc_segments,
    bool interpolate, double muzzle_velocity_fps, double bc, double weight_gr,
    double diameter_in, double zero_distance_yd, double range_yd, double sight_height_in,
    double temperature_f, double pressure_inhg, double humidity_percent, double altitude_ft);

}  // namespace orvane::analysis
