/*
 * Converts a table command's projectile and station from command-line units to SI. It also finds
 * the zero angle from a minimal engine record and converts the swept ranges to metres, keeping
 * their order.
 */
#include "analysis/table_shot.h"

namespace orvane::analysis {

SampledShot sampled_shot_in_si(const TableShotInputs& in, base::UnitSystem system) {
  const base::CommandUnits units(system);
  // Only the projectile and station are converted; the distance, sample interval and wind keep
  // SampledShot's defaults until the caller sets them.
  SampledShot shot;
  shot.muzzle_velocity_mps = units.velocity_mps(in.velocity);
  shot.bc = in.bc;
  shot.mass_kg = units.mass_kg(in.mass);
  shot.diameter_m = units.length_m(in.diameter);
  shot.sight_height_m = units.length_m(in.sight_height);
  shot.temperature_c = units.temperature_c(in.temperature);
  shot.pressure_hpa = units.pressure_hpa(in.pressure);
  shot.humidity_percent = in.humidity;
  shot.altitude_m = units.altitude_m(in.altitude);
  return shot;
}

base::Result<double, engine::OrvaneError> line_of_sight_zero_angle(
    base::DragModelArg drag_model, const std::optional<std::vector<engine::BcSegment>>& bc_segments,
    const std::optional<engine::DragTable>& drag_table, const SampledShot& shot, double zero_distance_m) {
  // Starts from the default record, so every field not set below keeps the engine's default.
  engine::BallisticInputs record;
  record.bc_value = shot.bc;
  record.bullet_mass = shot.mass_kg;
  record.muzzle_velocity = shot.muzzle_velocity_mps;
  record.bullet_diameter = shot.diameter_m;
  record.bullet_length = record_bullet_length_m(shot.diameter_m, shot.mass_kg);
  record.sight_height = shot.sight_height_m;
  record.drag_model = engine_drag_model(drag_model);
  if (bc_segments) {
    // Copied, not moved, because the bands and drag table arrive as const references.
    record.bc_segments = bc_segments;
    record.use_bc_segments = true;
  }
  record.custom_drag_table = drag_table;
  const engine::AtmosphericConditions atmosphere{shot.temperature_c, shot.pressure_hpa,
                                         shot.humidity_percent, shot.altitude_m};
  // Zeroed in calm air (a default WindConditions) in the shot's own station atmosphere.
  return engine::calculate_zero_angle_with_conditions(record, engine::WindConditions{}, atmosphere,
                                                       zero_distance_m, shot.sight_height_m);
}

std::vector<double> ranges_in_m(const std::vector<double>& ranges, const base::CommandUnits& units) {
  std::vector<double> metres;
  metres.reserve(ranges.size());
  // One conversion per range, so the result has the same count and order as the input.
  for (double range : ranges) metres.push_back(units.distance_m(range));
  return metres;
}

}  // namespace orvane::analysis
