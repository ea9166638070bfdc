// The local solve of the `trajectory` command.
//
// TrajectoryConfig is one fully resolved trajectory: every value in SI units
// (angles in degrees), except the powder sensitivity, the powder reference
// temperature and the target speed, which keep the command line's units.
// run_trajectory rebuilds the engine's records from it, solves, derives its
// own stability (Miller) and spin-drift estimates and writes the report in
// the requested format: JSON or CSV, or the framed table with optional
// charts. It reads the configuration without changing it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/value_enums.h"
#include "commands/command_handlers.h"
#include "engine/atmosphere.h"
#include "engine/cli_api.h"
#include "engine/drag.h"
#include "engine/trajectory_result.h"
#include "engine/wind.h"

namespace orvane::commands {

// Header values of the printed dope card, in imperial display units
// whatever the command's units.
struct PdfMetadata {
  std::string rifle_name;
  std::string location_name;
  std::string powder;
  std::string bullet_name;
  std::optional<std::filesystem::path> output_file;
  double target_speed_mph = 0.0;
  double velocity_fps = 0.0;
  double temperature_f = 0.0;
  double pressure_inhg = 0.0;
  double altitude_ft = 0.0;
  double wind_speed_mph = 0.0;
  double weight_gr = 0.0;
  float font_scale = 1.0f;
  bool bold_data = false;
  base::AdjustmentUnit adjustment_unit = base::AdjustmentUnit::Mil;
};

struct TrajectoryConfig {
  double velocity = 0.0;        // m/s, with the velocity adjustment
  double angle = 0.0;           // degrees: --angle, or the zero angle
  double bc = 0.5;              // after adjustment and table correction
  double mass = 0.0;            // kg
  double diameter = 0.0;        // m
  double bullet_length = 0.0;   // m, given or estimated
  base::DragModelArg drag_model = base::DragModelArg::G1;
  double max_range = 914.4;     // m
  double time_step = 0.001;     // s
  double temperature = engine::atmosphere::kStandardTemperatureC;  // °C
  double pressure = engine::atmosphere::kStandardPressureHpa;      // hPa
  // Set when temperature and pressure are final station values: the solve
  // then takes them as they stand instead of replacing standard sea-level
  // values by the standard atmosphere at the station altitude.
  bool station_conditions_resolved = false;
  double humidity = 50.0;       // percent
  double altitude = 0.0;        // m
  double wind_speed = 0.0;      // m/s
  double wind_direction = 0.0;  // degrees, where the wind comes from
  double wind_vertical = 0.0;   // m/s, positive up
  std::vector<engine::WindSegment> wind_segments;
  double sight_height = 0.0508;  // m
  double bore_height = 1.524;    // m
  double cant = 0.0;             // degrees
  double shooting_angle = 0.0;   // degrees, uphill positive
  std::optional<double> twist_rate;  // inches per turn; absent when nobody gave one
  bool twist_right = true;
  std::optional<double> latitude;        // degrees
  std::optional<double> shot_direction;  // degrees, azimuth from north
  bool sample_trajectory = false;
  double sample_interval = 10.0;  // m
  bool use_powder_sensitivity = false;
  double powder_temp_sensitivity = 1.0;  // ft/s per °F or m/s per °C
  double powder_reference_temp = 70.0;   // °F or °C
  std::optional<double> powder_temp;     // °C
  std::optional<std::vector<engine::PowderCurvePoint>> powder_temp_curve;
  std::optional<std::vector<engine::BcSegment>> bc_segments;
  bool use_bc_segments = false;
  bool use_cluster_bc = false;
  std::optional<engine::DragTable> drag_table;
  double target_speed = 0.0;  // mph or m/s; 0 disables the mover outputs
  bool enable_magnus = false;
  bool enable_coriolis = false;
  bool enable_spin_drift = false;
  bool enable_aerodynamic_jump = false;
  bool enable_wind_shear = false;
  bool enable_pitch_damping = false;
  bool enable_precession = false;
  bool use_rk4 = true;
  bool use_adaptive_rk45 = true;
  bool ignore_ground_impact = false;
  base::WindShearModelArg wind_shear_model = base::WindShearModelArg::PowerLaw;
  base::UnitSystem units = base::UnitSystem::Imperial;
  base::OutputFormat output = base::OutputFormat::Table;
  bool full = false;
  std::optional<base::PlotStyle> plot;
  base::AdjustmentUnit adjustment_unit = base::AdjustmentUnit::Mil;
  std::optional<PdfMetadata> pdf_metadata;
};

// What the reports need beside the engine's result.
struct TrajectoryEstimates {
  double stability = 0.0;           // Miller Sg; 0 when not computed
  double spin_drift_m = 0.0;        // positive to the right
  double twist_inches = 0.0;        // the twist the estimates used
  bool twist_supplied = false;
  bool stopped_by_time_cap = false;
  double target_speed_mps = 0.0;
};

// The projectile, sight, drag model and powder model of the shot as the
// engine takes them, on the engine's default record: what the zero and the
// flight share. Each adds its own conditions.
engine::BallisticInputs shot_projectile_inputs(const TrajectoryConfig& config);

// The engine's input record the configuration describes (twist resolved).
engine::BallisticInputs trajectory_inputs_from_config(const TrajectoryConfig& config, double twist_inches);

// The twist of the estimates: the supplied one, else the twist that gives a
// Miller factor of 2 (12 in/turn when that cannot be computed).
double estimate_twist_inches(const TrajectoryConfig& config);

// Miller stability factor of the record with velocity, temperature and
// pressure corrections; 0 without a positive twist, length or diameter.
double miller_stability_estimate(const engine::BallisticInputs& inputs, double station_temperature_c,
                                 double station_pressure_hpa);

// The simple spin-drift estimate in metres (positive to the right).
double spin_drift_estimate_m(double stability, double time_of_flight_s, bool twist_right,
                             bool enabled);

// True when the run hit the 100 s time cap short of the maximum range.
bool stopped_by_time_cap(const engine::TrajectoryResult& result, double max_range_m);

// Errors: a message (wind segments with wind shear, PDF output) or the
// engine's error, unchanged.
base::Result<void, ProgramError> run_trajectory(const TrajectoryConfig& config);

}  // namespace orvane::commands
