/*
 * Runs the trajectory command from parsed options to a finished report or online request. Sources
 * are loaded and inputs resolved, BC tables applied, then shot_config converts everything into one
 * SI config. BC segments, the drag table, the zero angle and the wind segments are then added to
 * that config in a fixed order, and any failing step ends the run with its error. The finished
 * config goes either to the online path or to the local solve, and a local success returns 0.
 */
#include "commands/trajectory/trajectory_command.h"

#include <string_view>
#include <tuple>

#include "base/command_units.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "commands/trajectory/dope_card_assembly.h"
#include "commands/trajectory/trajectory_auto_zero.h"
#include "commands/trajectory/trajectory_inputs.h"
#include "commands/trajectory/trajectory_online.h"
#include "commands/trajectory/trajectory_run.h"
#include "commands/trajectory/trajectory_segments.h"
#include "commands/trajectory/trajectory_tables.h"
#include "engine/stability.h"
#include "profiles/csv_rows.h"

namespace orvane::commands {
namespace {

// The header values of the dope card, in imperial units whatever the
// command's; the font scale follows --font-scale and --font-preset.
base::Result<PdfMetadata, ProgramError> dope_card_metadata(const Trajectory& args,
                                                     const TrajectorySources& sources,
                                                     const ResolvedTrajectoryInputs& in,
                                                     base::UnitSystem units) {
  const base::CommandUnits u(units);
  auto font_scale = resolve_dope_card_font_scale(args.font_scale, args.font_preset);
  // A bad font scale or preset stops the dope card before any header value is filled.
  if (!font_scale) return base::Err(std::move(font_scale).error());
  PdfMetadata m;
  // Each text field falls back in turn: the typed option, then a profile-row column, then fixed
  // text or an empty string.
  m.rifle_name = args.profile_row.value_or("Rifle");
  m.location_name = args.location_name ? *args.location_name : args.site.value_or("Field");
  m.powder = args.powder ? *args.powder
                         : profiles::csv_get_text(sources.profile_row, "POWDER_NAME").value_or("");
  m.bullet_name = args.bullet_name ? *args.bullet_name
                                   : profiles::csv_get_text(sources.profile_row, "BULLET_NAME").value_or("");
  m.output_file = args.output_file;
  m.target_speed_mph = u.speed_mph(args.target_speed);
  // The trued velocity, stated plus adjustment, the same figure shot_config hands to the solve.
  m.velocity_fps = u.velocity_fps(in.velocity + in.velocity_adjustment);
  m.temperature_f = u.temperature_f(in.temperature);
  m.pressure_inhg = u.pressure_inhg(in.pressure);
  m.altitude_ft = u.altitude_ft(in.altitude);
  m.wind_speed_mph = u.speed_mph(in.wind_speed);
  m.weight_gr = u.mass_gr(in.mass);
  m.font_scale = *font_scale;
  m.bold_data = args.bold_data;
  m.adjustment_unit = args.adjustment_unit;
  return m;
}

void report_effective_values(const TrajectorySources& sources, const ResolvedTrajectoryInputs& in,
                             const TableCorrection& correction) {
  // Nothing is printed when no row or saved profile was loaded and no table correction happened,
  // since every value is then the typed or default one.
  if (sources.profile_row.empty() && sources.location_row.empty() && !sources.saved_profile &&
      !correction.factor) {
    return;
  }
  // With a table factor the corrected BC is shown; otherwise the trued BC, e.g. 0.500 with
  // adjustment 0.98 shows trued=0.4900.
  const std::string bc_text =
      correction.factor
          ? "BC=" + base::format_fixed(in.bc, 3) + " (table-corrected=" + base::format_fixed(correction.bc, 4) +
                ", factor=" + base::format_fixed(*correction.factor, 4) + ")"
          : "BC=" + base::format_fixed(in.bc, 3) + " (trued=" + base::format_fixed(in.bc * in.bc_adjustment, 4) +
                ")";
  base::standard_error() << "Effective values: velocity=" << base::format_fixed(in.velocity, 1)
            << " (trued=" << base::format_fixed(in.velocity + in.velocity_adjustment, 1) << "), "
            << bc_text << "\n";
  // The atmosphere line appears only when a location row was loaded.
  if (!sources.location_row.empty()) {
    base::standard_error() << "                  altitude=" << base::format_fixed(in.altitude, 0)
              << ", temp=" << base::format_fixed(in.temperature, 1)
              << ", pressure=" << base::format_fixed(in.pressure, 2) << '\n';
  }
}

// The station temperature and pressure in SI, before any standard
// atmosphere replaces a value nobody supplied.
SuppliedStation supplied_station(const ResolvedTrajectoryInputs& in, base::UnitSystem units) {
  const base::CommandUnits u(units);
  SuppliedStation station;
  station.temperature_c = u.temperature_c(in.temperature);
  // The supplied flags pass through unchanged, so the shot and the zero solve both know which
  // values the standard atmosphere may replace.
  station.temperature_supplied = in.temperature_supplied;
  station.pressure_hpa = u.pressure_hpa(in.pressure);
  station.pressure_supplied = in.pressure_supplied;
  return station;
}

// The bullet length in metres: the given one, else the solid-cylinder
// estimate, else 4.5 calibers.
double bullet_length_m(std::optional<double> given_length, double diameter_m, double mass_kg,
                       const base::CommandUnits& u) {
  if (given_length) return u.length_m(*given_length);
  const double estimate = engine::stability::estimate_bullet_length_m(diameter_m, mass_kg);
  // A non-positive estimate falls back to 4.5 calibers, e.g. a 7.82 mm diameter gives 35.19 mm.
  return estimate > 0.0 ? estimate : 4.5 * diameter_m;
}

// The shot in SI units (angles in degrees), with the default bore and sight
// heights and the launch angle of --angle; the BC segments, the drag curve,
// the zero angle and the wind segments are added afterwards.
TrajectoryConfig shot_config(const Trajectory& args, const ResolvedTrajectoryInputs& in,
                             const TableCorrection& correction, const SuppliedStation& station,
                             base::UnitSystem units) {
  const base::CommandUnits u(units);
  TrajectoryConfig config;
  config.units = units;
  config.velocity = u.velocity_mps(in.velocity + in.velocity_adjustment);
  // Explicit --bc-segment bands replace the table's, and with them its
  // muzzle correction.
  config.bc = args.bc_segment.empty() ? correction.bc : in.bc * in.bc_adjustment;
  config.mass = u.mass_kg(in.mass);
  config.diameter = u.length_m(in.diameter);
  config.bullet_length = bullet_length_m(in.bullet_length, config.diameter, config.mass, u);
  config.drag_model = in.drag_model;
  config.max_range = u.distance_m(args.max_range);
  config.time_step = args.time_step;
  config.altitude = u.altitude_m(in.altitude);
  // Supplied values stay as given and defaults are resolved at the shot altitude, by the same rule
  // the zero solve uses.
  std::tie(config.temperature, config.pressure) =
      final_station_conditions(station, config.altitude);
  // Marks temperature and pressure as final for the solve.
  config.station_conditions_resolved = true;
  config.humidity = in.humidity;
  config.wind_speed = u.speed_mps(in.wind_speed);
  config.wind_direction = in.wind_direction;
  config.wind_vertical = u.speed_mps(args.wind_vertical);
  // Missing bore and sight heights take the unit system's defaults before conversion to metres.
  config.bore_height = u.altitude_m(args.bore_height.value_or(u.default_bore_height()));
  config.sight_height = u.length_m(in.sight_height.value_or(u.default_sight_height()));
  config.angle = args.angle;
  config.cant = args.cant;
  config.shooting_angle = in.shooting_angle;
  config.twist_rate = in.twist_rate_inches;
  config.twist_right = in.twist_right;
  config.latitude = args.latitude;
  config.shot_direction = args.shot_direction;
  config.sample_trajectory = args.sample_trajectory;
  config.sample_interval = args.sample_interval;
  config.use_powder_sensitivity = args.use_powder_sensitivity;
  config.powder_temp_sensitivity = in.powder_temp_sensitivity;
  config.powder_reference_temp = in.powder_reference_temp;
  config.powder_temp = in.powder_temp_c;
  config.powder_temp_curve = in.powder_temp_curve;
  config.use_cluster_bc = args.use_cluster_bc;
  config.target_speed = args.target_speed;
  config.enable_magnus = args.enable_magnus;
  config.enable_coriolis = args.enable_coriolis;
  config.enable_spin_drift = args.enable_spin_drift;
  config.enable_aerodynamic_jump = args.enable_aerodynamic_jump;
  config.enable_wind_shear = args.enable_wind_shear;
  config.enable_pitch_damping = args.enable_pitch_damping;
  config.enable_precession = args.enable_precession;
  // Both integrator flags are the inverse of their options: RK4 is off only with the Euler option,
  // and adaptive RK45 is off only with the fixed-step RK4 option.
  config.use_rk4 = !args.use_euler;
  config.use_adaptive_rk45 = !args.use_rk4_fixed;
  config.ignore_ground_impact = args.ignore_ground_impact;
  config.wind_shear_model = args.wind_shear_model;
  config.output = args.output;
  config.full = args.full;
  config.plot = args.plot;
  config.adjustment_unit = args.adjustment_unit;
  return config;
}

// Air density is computed at the trajectory's own height, so a bore far
// above the ground (a site elevation typed as --bore-height) thins the air
// for the whole flight.
void warn_if_bore_far_above_ground(double bore_height_m) {
  // The negated comparison also returns quietly for a NaN height; only heights above 1000 m warn,
  // e.g. 1500 m does and 1000 m does not.
  if (!(bore_height_m > 1000.0)) return;
  base::standard_error() << "warning: --bore-height puts the bore " << base::format_fixed(bore_height_m, 0)
                   << " m above ground; air density is computed at trajectory altitude, so this "
                      "thins the air for the entire flight. If you meant site elevation use "
                      "--altitude; to disable ground-impact truncation use --ignore-ground-impact.\n";
}

}  // namespace

CommandOutcome run_trajectory_command(Trajectory&& args, base::UnitSystem units) {
  // Sources are loaded before inputs are resolved, because resolution reads the profile row,
  // location row and saved profile.
  auto sources = load_trajectory_sources(args, units);
  if (!sources) return base::Err(std::move(sources).error());
  auto resolved = resolve_trajectory_inputs(args, *sources, units);
  if (!resolved) return base::Err(std::move(resolved).error());
  const ResolvedTrajectoryInputs& in = *resolved;

  // One correction feeds both the report and shot_config, so the printed BC matches the BC that is
  // used.
  const TableCorrection correction = apply_bc_tables(args, *sources, in, units);
  report_effective_values(*sources, in, correction);

  // Built once and shared with shot_config and the zero solve, so both resolve the same station
  // values.
  const SuppliedStation station = supplied_station(in, units);
  TrajectoryConfig config = shot_config(args, in, correction, station, units);
  // Checked after shot_config, since only then is the bore height defaulted and in metres.
  warn_if_bore_far_above_ground(config.bore_height);
  // Dope-card metadata is built only for PDF output; its font-scale check can fail the command
  // there.
  if (args.output == base::OutputFormat::Pdf) {
    auto metadata = dope_card_metadata(args, *sources, in, units);
    if (!metadata) return base::Err(std::move(metadata).error());
    config.pdf_metadata = std::move(metadata).value();
  }

  // Needs config.bc, diameter and mass already in SI, so it must follow shot_config.
  auto segments = resolve_trajectory_bc_segments(args.bc_segment, correction.segments,
                                                 sources->saved_profile, in.use_bc_segments,
                                                 in.drag_model, config.bc, config.diameter,
                                                 config.mass, units);
  if (!segments) return base::Err(ProgramError(segments.error()));
  config.bc_segments = std::move(segments->segments);
  config.use_bc_segments = segments->use_bc_segments;
  // The drag table depends on whether BC segments ended up in use, so it is resolved after them.
  auto drag_table =
      resolve_trajectory_drag_table(args.drag_table, sources->saved_profile, config.use_bc_segments);
  if (!drag_table) return base::Err(std::move(drag_table).error());
  config.drag_table = std::move(drag_table).value();

  // The zero angle replaces --angle; the zero never sees the wind segments.
  if (in.zero_distance) {
    // The zero solve sees the BC segments and drag table but runs before the wind segments are
    // attached, so it uses the constant wind only.
    auto angle = auto_zero_angle_deg(args, units, *in.zero_distance, config, station);
    if (!angle) return base::Err(std::move(angle).error());
    config.angle = *angle;
  }
  auto wind_segments = parse_wind_segments(args.wind_segment, units);
  if (!wind_segments) return base::Err(ProgramError(wind_segments.error()));
  config.wind_segments = std::move(wind_segments).value();

  // Either online option skips the local solve; the zero distance travels in metres, or as nothing
  // when no zeroing was asked for.
  if (args.online || args.compare) {
    std::optional<double> zero_distance_m;
    if (in.zero_distance) zero_distance_m = base::CommandUnits(units).distance_m(*in.zero_distance);
    return run_online_trajectory(args, config, zero_distance_m);
  }
  auto run = run_trajectory(config);
  if (!run) return base::Err(std::move(run).error());
  // A finished local run reports success as 0.
  return 0;
}

}  // namespace orvane::commands
