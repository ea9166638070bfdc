#include "base/std_streams.h"
#include "base/unit_factors.h"
#include "commands/trajectory/trajectory_command.h"

#include <string_view>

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

namespace orvane::cli {
namespace {

// The header values of the dope card; the font scale follows --font-scale
// and --font-preset.
Result<PdfMetadata, ProgramError> dope_card_metadata(const Trajectory& args,
                                                     const TrajectorySources& sources,
                                                     const ResolvedTrajectoryInputs& in,
                                                     UnitSystem units) {
  const bool imperial = units == UnitSystem::Imperial;
  auto font_scale = resolve_dope_card_font_scale(args.font_scale, args.font_preset);
  if (!font_scale) return Err(std::move(font_scale).error());
  PdfMetadata m;
  m.rifle_name = args.profile_row.value_or("Rifle");
  m.location_name = args.location_name ? *args.location_name : args.site.value_or("Field");
  m.powder = args.powder ? *args.powder
                         : csv_get_text(sources.profile_row, "POWDER_NAME").value_or("");
  m.bullet_name = args.bullet_name ? *args.bullet_name
                                   : csv_get_text(sources.profile_row, "BULLET_NAME").value_or("");
  m.output_file = args.output_file;
  const double total_velocity = in.velocity + in.velocity_adjustment;
  m.target_speed_mph = imperial ? args.target_speed : args.target_speed / 0.44704;
  m.velocity_fps = imperial ? total_velocity : total_velocity / 0.3048;
  m.temperature_f = imperial ? in.temperature : in.temperature * 9.0 / 5.0 + 32.0;
  m.pressure_inhg = imperial ? in.pressure : in.pressure / 33.8639;
  m.altitude_ft = imperial ? in.altitude : in.altitude / 0.3048;
  m.wind_speed_mph = imperial ? in.wind_speed : in.wind_speed / 0.44704;
  m.weight_gr = imperial ? in.mass : in.mass * 15.4324;
  m.font_scale = *font_scale;
  m.bold_data = args.bold_data;
  m.adjustment_unit = args.adjustment_unit;
  return m;
}

CommandOutcome stop(const TrajectoryStop& stop) {
  if (stop.kind == TrajectoryStop::Kind::OwnMessage) {
    standard_error() << stop.text << '\n';
    return 1;
  }
  return Err(ProgramError(stop.text));
}

void report_effective_values(const TrajectorySources& sources, const ResolvedTrajectoryInputs& in,
                             const TableCorrection& correction) {
  if (sources.profile_row.empty() && sources.location_row.empty() && !sources.saved_profile &&
      !correction.factor) {
    return;
  }
  const std::string bc_text =
      correction.factor
          ? "BC=" + format_fixed(in.bc, 3) + " (table-corrected=" + format_fixed(correction.bc, 4) +
                ", factor=" + format_fixed(*correction.factor, 4) + ")"
          : "BC=" + format_fixed(in.bc, 3) + " (trued=" + format_fixed(in.bc * in.bc_adjustment, 4) +
                ")";
  standard_error() << "Effective values: velocity=" << format_fixed(in.velocity, 1)
            << " (trued=" << format_fixed(in.velocity + in.velocity_adjustment, 1) << "), "
            << bc_text << "\n";
  if (!sources.location_row.empty()) {
    standard_error() << "                  altitude=" << format_fixed(in.altitude, 0)
              << ", temp=" << format_fixed(in.temperature, 1)
              << ", pressure=" << format_fixed(in.pressure, 2) << '\n';
  }
}

}  // namespace

CommandOutcome run_trajectory_command(Trajectory&& args, UnitSystem units) {
  const bool imperial = units == UnitSystem::Imperial;

  // Sources and scalar inputs.
  auto sources = load_trajectory_sources(args, units);
  if (!sources) return stop(sources.error());
  auto resolved = resolve_trajectory_inputs(args, *sources, units);
  if (!resolved) return stop(resolved.error());
  const ResolvedTrajectoryInputs& in = *resolved;

  // Derived values, the BC correction tables and the report of effective
  // values.
  const double total_velocity = in.velocity + in.velocity_adjustment;
  const double adjusted_bc = in.bc * in.bc_adjustment;
  const TableCorrection correction = apply_bc_tables(args, *sources, in, units);
  report_effective_values(*sources, in, correction);

  // SI conversions and defaults.
  TrajectoryConfig config;
  config.units = units;
  config.velocity = imperial ? total_velocity * 0.3048 : total_velocity;
  // Explicit --bc-segment bands replace the table's, and with them its
  // muzzle correction.
  config.bc = args.bc_segment.empty() ? correction.bc : adjusted_bc;
  config.mass = imperial ? in.mass * kKgPerGrain : in.mass * 0.001;
  config.diameter = imperial ? in.diameter * 0.0254 : in.diameter * 0.001;
  config.drag_model = in.drag_model;
  config.max_range = imperial ? args.max_range * 0.9144 : args.max_range;
  config.time_step = args.time_step;
  config.wind_vertical = imperial ? args.wind_vertical * 0.44704 : args.wind_vertical;
  SuppliedStation station;
  station.temperature_c = imperial ? (in.temperature - 32.0) * 5.0 / 9.0 : in.temperature;
  station.temperature_supplied = in.temperature_supplied;
  station.pressure_hpa = imperial ? in.pressure * 33.8639 : in.pressure;
  station.pressure_supplied = in.pressure_supplied;
  config.altitude = imperial ? in.altitude * 0.3048 : in.altitude;
  std::tie(config.temperature, config.pressure) =
      final_station_conditions(station, config.altitude);
  config.station_conditions_resolved = true;
  config.humidity = in.humidity;
  config.bore_height = args.bore_height ? (imperial ? *args.bore_height * 0.3048 : *args.bore_height)
                                        : (imperial ? 5.0 * 0.3048 : 1.5);
  config.sight_height = in.sight_height
                            ? (imperial ? *in.sight_height * 0.0254 : *in.sight_height * 0.001)
                            : (imperial ? 2.0 * 0.0254 : 50.0 * 0.001);
  config.wind_speed = imperial ? in.wind_speed * 0.44704 : in.wind_speed;
  config.wind_direction = in.wind_direction;
  if (config.bore_height > 1000.0) {
    standard_error() << "warning: --bore-height puts the bore " << format_fixed(config.bore_height, 0)
              << " m above ground; air density is computed at trajectory altitude, so this thins "
                 "the air for the entire flight. If you meant site elevation use --altitude; to "
                 "disable ground-impact truncation use --ignore-ground-impact.\n";
  }

  // The dope card's own values, in imperial display units.
  if (args.output == OutputFormat::Pdf) {
    auto metadata = dope_card_metadata(args, *sources, in, units);
    if (!metadata) return Err(std::move(metadata).error());
    config.pdf_metadata = std::move(metadata).value();
  }

  // BC segments and the custom drag curve.
  auto segments = resolve_trajectory_bc_segments(args.bc_segment, correction.segments,
                                                 sources->saved_profile, in.use_bc_segments,
                                                 in.drag_model, config.bc, config.diameter,
                                                 config.mass, units);
  if (!segments) return Err(ProgramError(segments.error()));
  config.bc_segments = std::move(segments->segments);
  config.use_bc_segments = segments->use_bc_segments;
  auto drag_table =
      resolve_trajectory_drag_table(args.drag_table, sources->saved_profile, config.use_bc_segments);
  if (!drag_table) return 1;
  config.drag_table = std::move(*drag_table);

  // The rest of the shot, needed by the zero solve as well.
  if (in.bullet_length) {
    config.bullet_length = imperial ? *in.bullet_length * 0.0254 : *in.bullet_length * 0.001;
  } else {
    const double estimate = stability::estimate_bullet_length_m(config.diameter, config.mass);
    config.bullet_length = estimate > 0.0 ? estimate : 4.5 * config.diameter;
  }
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
  config.use_rk4 = !args.use_euler;
  config.use_adaptive_rk45 = !args.use_rk4_fixed;
  config.ignore_ground_impact = args.ignore_ground_impact;
  config.wind_shear_model = args.wind_shear_model;
  config.output = args.output;
  config.full = args.full;
  config.plot = args.plot;
  config.adjustment_unit = args.adjustment_unit;

  // Zero.
  if (in.zero_distance) {
    auto angle = auto_zero_angle_deg(args, units, *in.zero_distance, config, station);
    if (!angle) return Err(std::move(angle).error());
    config.angle = *angle;
  }

  // Wind segments.
  auto wind_segments = parse_wind_segments(args.wind_segment, units);
  if (!wind_segments) return Err(ProgramError(wind_segments.error()));
  config.wind_segments = std::move(wind_segments).value();

  // The online service, when asked, instead of the local solve.
  if (args.online || args.compare) {
    std::optional<double> zero_distance_m;
    if (in.zero_distance) zero_distance_m = imperial ? *in.zero_distance * 0.9144 : *in.zero_distance;
    return run_online_trajectory(args, config, zero_distance_m);
  }

  // The local solve and its report.
  auto run = run_trajectory(config);
  if (!run) return Err(std::move(run).error());
  return 0;
}

}  // namespace orvane::cli
