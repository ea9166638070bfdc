/*
 * Builds the engine's input record, wind and atmosphere for a SampledShot, then solves that shot
 * once through the file-local solve_shot. solve_shot adds the launch angle, a maximum range equal
 * to the shot's distance and a 1 ms time step. run_sampled_trajectory returns the solve's
 * fixed-interval samples. run_trajectory_at_ranges instead reads the solved points at each
 * requested range and records how the path ended. Both hand back the engine's error unchanged.
 */
#include "analysis/sampled_trajectory.h"

#include <utility>

#include "base/unit_factors.h"
#include "engine/stability.h"
#include "engine/trajectory_sampling.h"

namespace orvane::analysis {

engine::DragModel engine_drag_model(base::DragModelArg model) {
  // Only G7 is mapped to G7; every other command-line model becomes G1.
  return model == base::DragModelArg::G7 ? engine::DragModel::G7 : engine::DragModel::G1;
}

double record_bullet_length_m(double diameter_m, double mass_kg) {
  const double estimated_length = engine::stability::estimate_bullet_length_m(diameter_m, mass_kg);
  // A zero or negative estimate falls back to 4.5 calibers, e.g. a 0.00782 m diameter gives
  // 0.03519 m.
  return estimated_length > 0.0 ? estimated_length : 4.5 * diameter_m;
}

TrajectoryComponents build_trajectory_components(base::DragModelArg drag_model,
                                                 std::optional<std::vector<engine::BcSegment>> bc_segments,
                                                 std::optional<engine::DragTable> drag_table,
                                                 const SampledShot& shot) {
  TrajectoryComponents components;
  engine::BallisticInputs& inputs = components.inputs;
  // Converted once so that the record's wind_angle and the separate WindConditions carry the same
  // direction.
  const double wind_direction_rad = shot.wind_direction_deg * base::kRadiansPerDegree;
  // The optional features are cleared, so the record carries no latitude, powder temperature,
  // bullet type, powder curve or Mach-based BC table.
  inputs.latitude.reset();
  inputs.powder_temp.reset();
  inputs.wind_shear_model = "none";
  inputs.bullet_type.reset();
  inputs.powder_temp_curve.reset();
  inputs.bc_mach_table.reset();
  // The velocity bands are switched on exactly when the caller passed some.
  inputs.use_bc_segments = bc_segments.has_value();
  inputs.bc_segments = std::move(bc_segments);
  inputs.custom_drag_table = std::move(drag_table);
  inputs.bc_value = shot.bc;
  inputs.bullet_mass = shot.mass_kg;
  inputs.muzzle_velocity = shot.muzzle_velocity_mps;
  inputs.bullet_diameter = shot.diameter_m;
  inputs.bullet_length = record_bullet_length_m(shot.diameter_m, shot.mass_kg);
  // A placeholder: solve_shot overwrites it with the launch angle it is given.
  inputs.muzzle_angle = 0.0;
  inputs.target_distance = shot.distance_m;
  inputs.azimuth_angle = 0.0;
  inputs.shot_azimuth = 0.0;
  inputs.shooting_angle = 0.0;
  inputs.cant_angle = 0.0;
  inputs.sight_height = shot.sight_height_m;
  inputs.muzzle_height = 0.0;
  inputs.target_height = 0.0;
  inputs.ground_threshold = -100.0;
  inputs.altitude = shot.altitude_m;
  inputs.temperature = shot.temperature_c;
  inputs.pressure = shot.pressure_hpa;
  inputs.wind_speed = shot.wind_speed_mps;
  inputs.wind_angle = wind_direction_rad;
  // Twist and the powder fields get fixed values, but spin drift, Magnus and powder sensitivity
  // are all switched off below.
  inputs.twist_rate = 12.0;
  inputs.powder_temp_sensitivity = 0.0;
  inputs.powder_reference_temp = 15.0;
  inputs.sample_interval = shot.sample_interval_m;
  inputs.twist_right = true;
  inputs.use_rk4 = true;
  inputs.use_adaptive_rk45 = true;
  inputs.enable_magnus = false;
  inputs.enable_coriolis = false;
  inputs.use_powder_sensitivity = false;
  inputs.enable_spin_drift = false;
  inputs.enable_wind_shear = false;
  inputs.sample_trajectory = true;
  inputs.enable_pitch_damping = false;
  inputs.enable_precession = false;
  inputs.enable_aerodynamic_jump = false;
  inputs.use_cluster_bc = false;
  inputs.drag_model = engine_drag_model(drag_model);

  // The wind and atmosphere handed to the solver repeat the record's own station values.
  components.wind = engine::WindConditions{shot.wind_speed_mps, wind_direction_rad, 0.0};
  components.atmosphere = engine::AtmosphericConditions{shot.temperature_c, shot.pressure_hpa,
                                                shot.humidity_percent, shot.altitude_m};
  return components;
}

namespace {

base::Result<engine::TrajectoryResult, engine::OrvaneError> solve_shot(base::DragModelArg drag_model,
                                                 std::optional<std::vector<engine::BcSegment>> bc_segments,
                                                 std::optional<engine::DragTable> drag_table,
                                                 const SampledShot& shot, double launch_angle_rad) {
  TrajectoryComponents components =
      build_trajectory_components(drag_model, std::move(bc_segments), std::move(drag_table), shot);
  // Set after the components are built, because build_trajectory_components always leaves the
  // angle at 0.
  components.inputs.muzzle_angle = launch_angle_rad;
  auto solver = engine::TrajectorySolver::new_with_station_atmosphere_resolution(
      std::move(components.inputs), components.wind, components.atmosphere, false);
  // The solve runs no farther than the target distance; a range asked for beyond it finds no path
  // there.
  solver.max_range = shot.distance_m;
  solver.time_step = 0.001;
  return solver.solve();
}

}  // namespace

base::Result<std::vector<engine::TrajectorySample>, engine::OrvaneError> run_sampled_trajectory(
    base::DragModelArg drag_model, std::optional<std::vector<engine::BcSegment>> bc_segments,
    std::optional<engine::DragTable> drag_table, const SampledShot& shot, double launch_angle_rad) {
  auto solved = solve_shot(drag_model, std::move(bc_segments), std::move(drag_table), shot,
                           launch_angle_rad);
  if (!solved) return base::Err(std::move(solved).error());
  // A solve that made no samples gives an empty list, not an error.
  if (!solved->sampled_points) return std::vector<engine::TrajectorySample>{};
  return std::move(*solved->sampled_points);
}

base::Result<RangeSamples, engine::OrvaneError> run_trajectory_at_ranges(
    base::DragModelArg drag_model, std::optional<std::vector<engine::BcSegment>> bc_segments,
    std::optional<engine::DragTable> drag_table, const SampledShot& shot, double launch_angle_rad,
    std::span<const double> ranges_m) {
  auto solved = solve_shot(drag_model, std::move(bc_segments), std::move(drag_table), shot,
                           launch_angle_rad);
  if (!solved) return base::Err(std::move(solved).error());
  const double sight_line_m = solved->line_of_sight_height_m;
  RangeSamples samples;
  // Every requested range is read from the same solved points, together with that solve's maximum
  // range and projectile mass; the line-of-sight height is passed for both of the two height
  // arguments.
  samples.at_range = engine::trajectory_sampling::sample_at_distances(
      engine::trajectory_sampling::path_data(solved->points), solved->max_range, sight_line_m, sight_line_m,
      ranges_m, solved->projectile_mass_kg);
  // Carries the engine's termination reason and last distance, so the caller can say where and why
  // a short path stopped.
  samples.end = PathEnd{solved->termination, solved->max_range};
  return samples;
}

}  // namespace orvane::analysis
