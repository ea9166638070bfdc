// The sampled solve shared by the table commands (point-blank range,
// come-ups, range tables, wind cards, lead tables).
//
// build_trajectory_components turns a drag model, optional velocity-band
// BCs, an optional custom drag curve and plain SI numbers into the engine's
// input record, constant wind and station atmosphere: no effects, 12 in/turn
// right-hand twist, adaptive integration, sampling on, ground at -100 m.
// run_sampled_trajectory solves that shot once at a given launch angle out
// to the given distance and returns its fixed-interval samples.
//
// run_trajectory_at_ranges solves the same shot once and reads the path at
// the ranges a table asks for, each at the range itself (the engine
// interpolates between its points as it does for the fixed samples), with
// nothing for a range the path does not reach, and says where and why the
// path ended. The record still samples every `sample_interval_m`, so this
// solve is checked exactly as run_sampled_trajectory's is.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "base/value_enums.h"
#include "engine/atmosphere.h"
#include "engine/cli_api.h"
#include "engine/drag.h"
#include "engine/trajectory_result.h"

namespace orvane::analysis {

// The engine's drag model of a command-line drag model.
engine::DragModel engine_drag_model(base::DragModelArg model);

// The plain numbers of a sampled shot, SI units.
struct SampledShot {
  double muzzle_velocity_mps = 0.0;
  double bc = 0.0;
  double mass_kg = 0.0;
  double diameter_m = 0.0;
  double sight_height_m = 0.0;
  double temperature_c = engine::atmosphere::kStandardTemperatureC;
  double pressure_hpa = engine::atmosphere::kStandardPressureHpa;
  double humidity_percent = 50.0;
  double altitude_m = 0.0;
  double wind_speed_mps = 0.0;
  double wind_direction_deg = 0.0;  // where the wind comes from: 0 headwind, 90 from the right
  double distance_m = 0.0;          // target distance and maximum range of the solve
  double sample_interval_m = 0.0;
};

struct TrajectoryComponents {
  engine::BallisticInputs inputs;
  engine::WindConditions wind;
  engine::AtmosphericConditions atmosphere;
};

// The bullet length these records carry: the solid-cylinder estimate of
// engine::stability::estimate_bullet_length_m when it is positive, else 4.5 calibers.
double record_bullet_length_m(double diameter_m, double mass_kg);

// Never fails; the solver's checks judge the numbers.
TrajectoryComponents build_trajectory_components(base::DragModelArg drag_model,
                                                 std::optional<std::vector<engine::BcSegment>> bc_segments,
                                                 std::optional<engine::DragTable> drag_table,
                                                 const SampledShot& shot);

// The samples in ascending distance (empty when the solve made none), or
// the engine's error unchanged.
base::Result<std::vector<engine::TrajectorySample>, engine::OrvaneError> run_sampled_trajectory(
    base::DragModelArg drag_model, std::optional<std::vector<engine::BcSegment>> bc_segments,
    std::optional<engine::DragTable> drag_table, const SampledShot& shot, double launch_angle_rad);

// Where and why a solved path ended.
struct PathEnd {
  engine::TerminationReason reason = engine::TerminationReason::MaxRange;
  double distance_m = 0.0;  // downrange distance of the last point
};

// A shot's values at the ranges asked for.
struct RangeSamples {
  // One per range, in the order asked; nothing where the path does not
  // reach (before the muzzle, or more than 0.1 m past its end).
  std::vector<std::optional<engine::TrajectorySample>> at_range;
  PathEnd end;
};

base::Result<RangeSamples, engine::OrvaneError> run_trajectory_at_ranges(
    base::DragModelArg drag_model, std::optional<std::vector<engine::BcSegment>> bc_segments,
    std::optional<engine::DragTable> drag_table, const SampledShot& shot, double launch_angle_rad,
    std::span<const double> ranges_m);

}  // namespace orvane::analysis
