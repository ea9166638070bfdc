/*
 * Builds a lead table by solving each swept range as its own trajectory problem. solve_lead_rows
 * converts the request to SI once and packs it into a LeadSweep that every row only reads.
 * run_independent_solves then calls solve_row once per range index. solve_row checks the target
 * values and solves one trajectory a little past the range. It then calls find_intercept, which
 * repeats time_of_flight_at until the intercept range settles, and turns the time of flight there
 * into a lead distance and angles. Any failure stays in its own row as a LeadError.
 */
#include "analysis/lead_table.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "analysis/range_sweep.h"
#include "analysis/sampled_trajectory.h"
#include "analysis/table_shot.h"
#include "base/command_units.h"
#include "base/text_format.h"
#include "base/unit_factors.h"

namespace orvane::analysis {
namespace {

using engine::moving_target::LeadError;

// Guards the interpolation in time_of_flight_at: a pair of points whose downrange distances differ
// by less than this gives the earlier point's time instead of dividing by a near-zero dx.
constexpr double kLeadCoincidentPointsM = 1e-12;  // points closer than this share one time

// What every row shares.
struct LeadSweep {
  engine::BallisticInputs base;
  engine::WindConditions wind;
  engine::AtmosphericConditions atmosphere;
  base::CommandUnits units;
  double target_speed_mps = 0.0;
  double target_angle_deg = 0.0;
  std::optional<double> target_length_m;
};

LeadError invalid_input(std::string what) {
  return LeadError{engine::moving_target::InvalidInput{std::move(what)}};
}

double span_of(std::span<const engine::TrajectoryPoint> points) {
  return points.empty() ? 0.0 : points.back().position.x;
}

std::variant<LeadSolution, LeadError> solve_row(const LeadSweep& sweep, double range) {
  const double speed = sweep.target_speed_mps;
  const double range_m = sweep.units.distance_m(range);
  // Checks run in this order and the first failure becomes the row's error; the range is converted
  // from command units first, so a NaN distance fails here too.
  if (!std::isfinite(speed) || speed < 0.0) {
    return invalid_input("target speed must be finite and non-negative, got " + base::format_number(speed));
  }
  if (!std::isfinite(sweep.target_angle_deg)) {
    return invalid_input("target angle must be finite, got " + base::format_number(sweep.target_angle_deg));
  }
  if (!std::isfinite(range_m) || !(range_m > 0.0)) {
    return invalid_input("range must be finite and positive, got " + base::format_number(range_m));
  }

  const double theta = sweep.target_angle_deg * base::kRadiansPerDegree;
  // Component of target speed along the line of fire: at 5 m/s, θ = 0 gives +5 (receding), 60°
  // gives +2.5, 90° about 0 and 180° gives −5.
  const double radial_speed = std::cos(theta) * speed;
  engine::TrajectorySolver solver = engine::TrajectorySolver::new_with_station_atmosphere_resolution(
      sweep.base.clone(), sweep.wind, sweep.atmosphere, false);
  // A receding target is met beyond the swept range, so the trajectory must reach further: 500 m
  // with v_r = 10 m/s gives 500 + max(60, 20) = 560 m, while an approaching or crossing target
  // gets the 20 m minimum.
  solver.max_range =
      range_m + std::max(kRecedingMarginSeconds * std::max(radial_speed, 0.0), kMinSolveMarginM);
  auto solved = solver.solve();
  if (!solved) return LeadError{engine::moving_target::SolveFailed{std::move(solved).error()}};
  const std::span<const engine::TrajectoryPoint> points = solved->points;

  auto intercept = find_intercept(points, range_m, radial_speed, speed);
  if (!intercept) return std::move(intercept).error();
  const double intercept_m = intercept->range_m;
  // Needed even after find_intercept: a still or crossing target returns the swept range without
  // any time-of-flight lookup, so this is the first check that the trajectory reaches it.
  const auto tof = time_of_flight_at(points, intercept_m);
  if (!tof) return LeadError{engine::moving_target::BeyondTrajectorySpan{intercept_m, span_of(points)}};

  LeadSolution solution;
  solution.tof_s = *tof;
  solution.lead_m = std::sin(theta) * speed * *tof;
  // Small-angle lead: 4 m at a 500 m intercept is 0.008 rad before scaling to MIL and MOA;
  // intercepts under 1 m report no angle rather than a huge one.
  const double angle_rad = intercept_m >= kMinLeadAngleRangeM ? solution.lead_m / intercept_m : 0.0;
  solution.lead_mil = angle_rad * base::kMilPerRadian;
  solution.lead_moa = angle_rad * base::kTableMoaPerRadian;
  solution.intercept_range_m = intercept_m;
  solution.iterations = intercept->passes;
  if (sweep.target_length_m && *sweep.target_length_m > 0.0) {
    solution.bodies = solution.lead_m / *sweep.target_length_m;
  }
  return solution;
}

}  // namespace

std::optional<double> time_of_flight_at(std::span<const engine::TrajectoryPoint> points, double range_m) {
  if (points.empty() || range_m < 0.0) return std::nullopt;
  if (range_m <= points.front().position.x) return points.front().time;
  // Returns at the first point at or past the range, so points are expected in increasing
  // downrange order; a NaN range never passes the test and falls through to nothing. Example:
  // earlier (100 m, 0.120 s), later (110 m, 0.135 s) and range 104 m give fraction 0.4 and 0.126
  // s.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const engine::TrajectoryPoint& later = points[i];
    if (!(later.position.x >= range_m)) continue;
    const engine::TrajectoryPoint& earlier = points[i - 1];
    const double dx = later.position.x - earlier.position.x;
    const double fraction =
        std::fabs(dx) < kLeadCoincidentPointsM ? 0.0 : (range_m - earlier.position.x) / dx;
    return earlier.time + (later.time - earlier.time) * fraction;
  }
  return std::nullopt;
}

base::Result<Intercept, LeadError> find_intercept(std::span<const engine::TrajectoryPoint> points, double range_m,
                                            double radial_speed_mps, double target_speed_mps) {
  // A target with no radial motion meets the bullet at the swept range itself, reported with zero
  // passes and without checking that the points reach it.
  if (!(std::fabs(radial_speed_mps) > kStillTargetSpeedMps && target_speed_mps > 0.0)) {
    return Intercept{range_m, 0};
  }
  double intercept = range_m;
  std::uint32_t passes = 0;
  while (true) {
    const auto tof = time_of_flight_at(points, intercept);
    if (!tof) return base::Err(LeadError{engine::moving_target::BeyondTrajectorySpan{intercept, span_of(points)}});
    // Fixed-point step: with R = 500 m, v_r = 5 m/s and tof(500) = 0.70 s the next estimate is
    // 503.5 m; if tof(503.5) = 0.706 s it moves to 503.53 m, a change under 0.1 m, so two passes.
    const double corrected = range_m + radial_speed_mps * *tof;
    if (corrected <= 0.0) return base::Err(LeadError{engine::moving_target::TargetReachesShooter{corrected}});
    ++passes;
    const double change = std::fabs(corrected - intercept);
    intercept = corrected;
    if (change < kInterceptToleranceM) return Intercept{intercept, passes};
    // Tested after the tolerance, so the last allowed pass can still converge; NoConvergence
    // carries the last change.
    if (passes == kMaxInterceptPasses) {
      return base::Err(LeadError{engine::moving_target::NoConvergence{passes, change}});
    }
  }
}

std::vector<LeadRow> solve_lead_rows(LeadTableRequest rq, std::span<const double> ranges) {
  const base::CommandUnits units(rq.units);

  // The base record, wind and air every row starts from.
  SampledShot shot = sampled_shot_in_si(rq.shot, rq.units);
  shot.wind_speed_mps = units.speed_mps(rq.wind_speed);
  shot.wind_direction_deg = rq.wind_direction;
  // End and step shape the base record only; solve_row sets the solver's max_range for each row.
  shot.distance_m = units.distance_m(rq.end);
  shot.sample_interval_m = units.distance_m(rq.step);
  TrajectoryComponents components = build_trajectory_components(
      rq.drag_model, std::move(rq.bc_segments), std::move(rq.drag_table), shot);
  // A reference into components.inputs, so the powder settings written through it travel with the
  // move into the sweep below.
  engine::BallisticInputs& base = components.inputs;
  base.powder_temp_curve = std::move(rq.powder_temp_curve);
  base.powder_temp = rq.powder_temp_c;
  base.powder_temp_sensitivity = rq.use_powder_sensitivity
                                      ? units.powder_sensitivity_mps_per_c(rq.powder_temp_sensitivity)
                                      : 0.0;
  base.powder_reference_temp = units.temperature_c(rq.powder_reference_temp);
  base.use_powder_sensitivity = rq.use_powder_sensitivity;

  LeadSweep sweep{std::move(components.inputs), components.wind, components.atmosphere, units,
                  units.speed_mps(rq.target_speed), rq.target_angle, std::nullopt};
  if (rq.target_length) {
    // Target length is inches in imperial and millimetres otherwise: 24 in becomes 0.6096 m and
    // 600 mm becomes 0.6 m.
    sweep.target_length_m = units.imperial ? *rq.target_length * base::kMetresPerInch
                                           : *rq.target_length / 1000.0;
  }

  // Each row is its own solve, on every core, into its own slot.
  std::vector<LeadRow> rows(ranges.size());
  // rows is sized before the solves, so each index writes only its own slot and nothing
  // reallocates while rows run; sweep is shared and only read.
  run_independent_solves(ranges.size(), [&](std::size_t i) {
    rows[i] = LeadRow{ranges[i], solve_row(sweep, ranges[i])};
  });
  return rows;
}

}  // namespace orvane::analysis
