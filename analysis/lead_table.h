// The moving-target lead table: for each range of a sweep, how far ahead of
// a moving target to hold.
//
// solve_lead_rows converts the command-line values to SI, builds one base
// record (build_trajectory_components, with the powder model of the command
// line), and for every swept range solves one trajectory out to the range
// plus a margin for a receding target. The intercept range is the fixed
// point r = R + v_r × tof(r) of the target's radial speed v_r (positive
// away from the shooter), repeated until it moves less than 0.1 m, at most
// 10 passes; a crossing or resting target needs no pass. The lead is
// sin θ × S × tof at the intercept, positive in the direction of the
// target's travel (θ the target angle, S its speed), shown as a distance,
// as MIL or MOA and, with a target length, in bodies.
//
// A range that cannot be computed becomes a row carrying its LeadError; the
// sweep goes on. Rows are independent solves and may run on several
// threads; each fills its own slot, so the rows are those of one thread, in
// sweep order. The `lead` command prints them (commands/lead.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "analysis/table_shot.h"
#include "base/result.h"
#include "base/value_enums.h"
#include "engine/cli_api.h"
#include "engine/moving_target.h"

namespace orvane::analysis {

inline constexpr double kInterceptToleranceM = 0.1;
inline constexpr std::uint32_t kMaxInterceptPasses = 10;
inline constexpr double kStillTargetSpeedMps = 1e-9;  // radial speeds up to this need no pass
inline constexpr double kRecedingMarginSeconds = 6.0;  // solve past the range by 6 s of recession
inline constexpr double kMinSolveMarginM = 20.0;
inline constexpr double kMinLeadAngleRangeM = 1.0;  // closer intercepts show no lead angle

// Everything solve_lead_rows needs, in command-line units unless stated.
struct LeadTableRequest {
  base::DragModelArg drag_model = base::DragModelArg::G1;
  base::UnitSystem units = base::UnitSystem::Imperial;

  bool use_powder_sensitivity = false;
  std::optional<std::vector<engine::PowderCurvePoint>> powder_temp_curve;  // °C and m/s
  std::optional<double> powder_temp_c;
  double powder_reference_temp = 0.0;    // °F or °C
  double powder_temp_sensitivity = 0.0;  // ft/s per °F or m/s per °C

  TableShotInputs shot;
  double wind_speed = 0.0;
  double wind_direction = 0.0;  // degrees, where the wind comes from

  double target_speed = 0.0;
  double target_angle = 0.0;  // degrees: 0 away, 90 crossing to the right, 180 toward
  std::optional<double> target_length;
  double end = 0.0;   // of the sweep: the base record's span
  double step = 0.0;  // of the sweep: its sample interval

  std::optional<std::vector<engine::BcSegment>> bc_segments;  // from a saved profile
  std::optional<engine::DragTable> drag_table;                // from a saved profile
};

// One row's solution: SI units and both angle units.
struct LeadSolution {
  double tof_s = 0.0;
  double lead_m = 0.0;
  double lead_mil = 0.0;
  double lead_moa = 0.0;
  double intercept_range_m = 0.0;
  std::uint32_t iterations = 0;
  std::optional<double> bodies;  // with a positive target length
};

struct LeadRow {
  double range = 0.0;  // as swept, command-line units
  std::variant<LeadSolution, engine::moving_target::LeadError> outcome;
};

// One row per swept range (command-line units), in sweep order.
std::vector<LeadRow> solve_lead_rows(LeadTableRequest request, std::span<const double> ranges);

// ---- The computation of one row, for tests ---------------------------------

// Time of flight to downrange distance `range_m`, interpolated between the
// first pair of points that reaches it; the first point's time at or before
// the muzzle. Nothing for a negative or NaN range, beyond the last point or
// without points.
std::optional<double> time_of_flight_at(std::span<const engine::TrajectoryPoint> points, double range_m);

struct Intercept {
  double range_m = 0.0;
  std::uint32_t passes = 0;
};

// The intercept range for a target at `range_m` moving with radial speed
// `radial_speed_mps` (total speed `target_speed_mps`) over the solved points.
base::Result<Intercept, engine::moving_target::LeadError> find_intercept(
    std::span<const engine::TrajectoryPoint> points, double range_m, double radial_speed_mps, double target_speed_mps);

}  // namespace orvane::analysis
