// The `trajectory` command: 87 options, in help order. No argument is
// required and none depends on another: whatever the run still lacks comes
// from CSV rows, a saved profile or built-in defaults when the command runs.
#include <string>
#include <utility>

#include "cli/grammar.h"
#include "cli/grammar_support.h"

namespace orvane::cli::grammar {
namespace {

// Input sources, projectile, solver range and step, wind, atmosphere, output
// format and chart.
args::Command add_inputs_and_output(args::Command c) {
  // In this function, only wind_vertical takes its default from these runtime texts. Its default
  // is text produced outside this grammar rather than a literal like the others.
  const RuntimeDefaultTexts& runtime = runtime_default_texts();
  // Here --profile is a CSV file_path, and profile_row picks one row by its first column. In the
  // table commands, --profile is a saved-profile name, which trajectory takes as --saved-profile.
  c.arg(file_path("profile").value_name("FILE")
            .help("Load parameters from CSV profile file (gun_profiles.csv format)"));
  c.arg(text("profile_row").value_name("NAME")
            .help("Row name to load from profile CSV (matches first column, e.g., \"R700_65CM\")"));
  c.arg(text("saved_profile").value_name("NAME")
            .help("Load a saved profile by name (from ~/.orvane/profiles/)"));
  // location and site pair up the same way profile and profile_row do: a CSV file, then the name
  // in its first column.
  c.arg(file_path("location").value_name("FILE")
            .help("Load location/environmental data from CSV file"));
  c.arg(text("site").value_name("NAME")
            .help("Site name to load from location CSV (matches first column, e.g., \"KF_LR\")"));
  c.arg(bounded("velocity", kVelocityBounds).short_name('v')
            .help("Initial velocity (fps or m/s based on --units)"));
  // allow_hyphen_values lets a value starting with a hyphen, such as -25, be taken as this
  // adjustment. The help calls it additive, so 2750 with -25 gives 2725.
  c.arg(number("velocity_adjustment").default_value("0.0").allow_hyphen_values()
            .help("Velocity adjustment (added to base velocity for truing from chronograph data)"));
  c.arg(number("angle").short_name('a').default_value("0.0")
            .help("Launch angle (degrees)"));
  c.arg(bounded("bc", kBcBounds).short_name('b')
            .help("Ballistic coefficient"));
  // A multiplier defaulting to 1.0, which leaves the stated BC unchanged. For example, 0.85 on a
  // BC of 0.5 gives 0.425. It is unbounded, so zero or negative factors pass the parser.
  c.arg(number("bc_adjustment").default_value("1.0")
            .help("BC adjustment factor (multiplier for truing, e.g., 0.85 = 85% of stated BC)"));
  c.arg(bounded("mass", kMassBounds).short_name('m')
            .help("Mass (grains for imperial, grams for metric)"));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d')
            .help("Diameter (inches for imperial, mm for metric)"));
  c.arg(enumerated<base::DragModelArg>("drag_model").default_value("g1")
            .help("Drag model (G1, G7, Custom)"));
  // Unbounded, in the active unit, with a default of 1000. Its own help says nothing of ground
  // impact, which ignore_ground_impact's help describes.
  c.arg(number("max_range").default_value("1000.0")
            .help("Maximum range (yards or meters based on --units)"));
  // Bounded by kTimeStepBounds with a default of 0.001 s. Per its help, the step is only used with
  // use_euler or use_rk4_fixed.
  c.arg(bounded("time_step", kTimeStepBounds).default_value("0.001")
            .help("Integration time step in seconds — RK4/Euler only (the adaptive RK45 default ignores it and "
                  "steps adaptively)"));
  c.arg(number("wind_speed").default_value("0.0")
            .help("Wind speed (mph or m/s based on --units)"));
  c.arg(number("wind_direction").default_value("0.0")
            .help("Wind direction (degrees; wind-FROM: 0=headwind, 90=from right, 180=tailwind, 270=from left)"));
  // Bounded and accepting hyphen values, because a downdraft is negative. Its default text is
  // runtime.trajectory_wind_vertical, not a literal.
  c.arg(bounded("wind_vertical", kWindVerticalBounds).default_value(runtime.trajectory_wind_vertical)
            .allow_hyphen_values()
            .help("Vertical wind, mph (imperial) or m/s (metric); positive = updraft (raises POI)"));
  // text_list collects every repeated --wind-segment as raw text. Splitting at ':' and checking
  // for 3 or 4 fields are not done here, and no conflicts_with ties it to the wind or shear
  // options.
  c.arg(text_list("wind_segment").value_name("SPEED:ANGLE:DIST[:VERTICAL]")
            .help("Downrange wind segment \"SPEED:ANGLE:UNTIL_DISTANCE\" with an optional 4th \":VERTICAL\" field "
                  "(repeatable). SPEED/UNTIL_DISTANCE follow --units (mph & yd imperial, m/s & m metric); ANGLE is "
                  "degrees, same convention as --wind-direction. The optional 4th field, VERTICAL, is ALWAYS m/s "
                  "(positive = updraft, raises POI) regardless of --units — unlike SPEED it does not follow --units; "
                  "omit it for the pre-existing 3-field form (vertical wind 0). Each segment applies from the "
                  "previous boundary out to UNTIL_DISTANCE; wind is zero beyond the last segment. Overrides "
                  "--wind-speed/-direction/-vertical. Not compatible with --enable-wind-shear"));
  // Following the help's rule, "2000:2400:0.5" applies BC 0.5 from 2000 up to but not including
  // 2400. A speed of exactly 2400 lies outside that segment.
  c.arg(text_list("bc_segment").value_name("VMIN:VMAX:BC")
            .help("Manual velocity-dependent BC segment(s): \"VMIN:VMAX:BC\" (repeatable). VMIN/VMAX are velocities "
                  "in --units (fps imperial, m/s metric); the given BC applies while the bullet's speed is in "
                  "[VMIN, VMAX). Segments are keyed to VELOCITY (independent of distance/wind). Overrides "
                  "--bc-table and --bc-table-dir, and implies --use-bc-segments"));
  c.arg(number("temperature")
            .help("Temperature (Fahrenheit or Celsius based on --units; default 59 F / 15 C)"));
  c.arg(number("pressure")
            .help("Pressure (inHg or hPa based on --units; default 29.92 inHg / 1013.25 hPa)"));
  c.arg(bounded("humidity", kHumidityBounds).default_value("50.0")
            .help("Humidity (0-100%)"));
  c.arg(number("altitude").default_value("0.0")
            .help("Altitude (feet or meters based on --units)"));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table")
            .help("Output format"));
  c.arg(flag("full")
            .help("Show all trajectory points"));
  // optional_value("braille") means a bare --plot reads as braille and "--plot ascii" picks the
  // fallback. Without --plot, the option stays absent.
  c.arg(enumerated<base::PlotStyle>("plot").optional_value("braille")
            .help("Render an inline terminal chart (drop vs. range, then lateral drift vs. range) after the normal "
                  "output. Only applies to `-o table` (the default); other `--output` formats stay machine-readable "
                  "and unchanged. Bare `--plot` uses the Unicode braille-dot canvas; `--plot ascii` uses a "
                  "'*'-per-cell fallback for terminals/fonts without braille glyph coverage. Monochrome (no ANSI "
                  "colors — see src/terminal_plot for why); fixed 72x12-cell canvas per chart, no terminal-size "
                  "detection"));
  // Returns the filled command, so trajectory_command can pass it on to the next builder.
  return c;
}

// Zeroing geometry, ground impact, drag deck and cant, BC segments, physics
// effects and integrators, sampling, BC correction tables, twist, position
// and shot orientation.
args::Command add_geometry_and_physics(args::Command c) {
  // Here the runtime texts give the defaults of cant and twist_right.
  const RuntimeDefaultTexts& runtime = runtime_default_texts();
  // A distance with no default. Its help says it overrides --angle, but that precedence is not
  // expressed by this grammar.
  c.arg(number("auto_zero")
            .help("Automatically zero to target distance (overrides --angle)"));
  c.arg(number("sight_height")
            .help("Sight height above bore (inches for imperial, mm for metric)"));
  // No default_value. The 5ft/1.5m named in its help is not set here.
  c.arg(number("bore_height")
            .help("Bore height above ground (feet for imperial, meters for metric). Default: 5ft/1.5m"));
  c.arg(flag("ignore_ground_impact")
            .help("Ignore ground impact detection (trajectory continues to max range)"));
  c.arg(flag("use_bc_segments")
            .help("Enable velocity-based BC segmentation"));
  c.arg(file_path("drag_table").value_name("FILE")
            .help("Path to a custom drag deck: CSV with `mach,cd` per line (Hornady CDM / Lapua radar style). "
                  "Replaces the G-model + BC for drag; bc_value is ignored when set. Mach-keyed; out-of-range Mach "
                  "holds the nearest tabulated Cd"));
  // alias("cant-angle") accepts a second spelling of the option. The help comes from kCantHelp,
  // and the default text comes from runtime.trajectory_cant.
  c.arg(number("cant").alias("cant-angle").value_name("DEGREES").default_value(runtime.trajectory_cant)
            .help(std::string(kCantHelp)));
  // Its help says it requires --bc-table-dir, but no link between the two options is declared in
  // this grammar.
  c.arg(flag("print_bc_segments")
            .help("Print the BC5D-generated segment ladder as ready-to-paste --bc-segment arguments (requires "
                  "--bc-table-dir; velocities in the active --units)"));
  // Magnus and Coriolis name the inputs they need, twist rate and latitude, only in their help.
  // Neither flag is tied to those options here.
  c.arg(flag("enable_magnus")
            .help("Enable Magnus effect (requires twist-rate)"));
  c.arg(flag("enable_coriolis")
            .help("Enable Coriolis effect (requires latitude)"));
  // use_euler and use_rk4_fixed are separate flags with no conflicts_with between them. With
  // neither, the help names adaptive RK45 as the integrator.
  c.arg(flag("use_euler")
            .help("Use Euler integration instead of RK45 (RK45 adaptive is default for best accuracy)"));
  c.arg(flag("use_rk4_fixed")
            .help("Use fixed-step RK4 instead of adaptive RK45 (faster but less accurate)"));
  c.arg(flag("enable_spin_drift")
            .help("Enable empirical Litz spin drift calculations"));
  c.arg(flag("enable_aerodynamic_jump")
            .help("Apply aerodynamic jump as a muzzle launch-angle perturbation (EXPERIMENTAL — heuristic model, "
                  "ZQF-959)"));
  c.arg(flag("enable_wind_shear")
            .help("Enable wind shear (altitude-dependent wind)"));
  c.arg(flag("sample_trajectory")
            .help("Enable trajectory sampling at regular intervals"));
  // The interval is in meters whatever --units says, and defaults to 10.0. Its help ties it to
  // --sample-trajectory.
  c.arg(number("sample_interval").default_value("10.0")
            .help("Sampling interval in meters (default: 10) Trajectory sampling interval in meters (used with "
                  "--sample-trajectory; always metric, not unit-system dependent)"));
  c.arg(flag("enable_pitch_damping")
            .help("Enable pitch damping for transonic stability analysis"));
  c.arg(flag("enable_precession")
            .help("Enable precession/nutation physics for angular motion modeling"));
  c.arg(flag("use_cluster_bc")
            .help("Use cluster-based BC degradation for improved accuracy"));
  // bc_table, bc_table_dir and the auto, url and refresh options are independent here.
  // bc_segment's help says it overrides the first two.
  c.arg(file_path("bc_table").value_name("FILE")
            .help("Use precomputed BC correction table instead of online API"));
  c.arg(dir_path("bc_table_dir").value_name("DIR")
            .help("Use caliber-specific 5D BC correction tables"));
  c.arg(flag("bc_table_auto")
            .help("Auto-download BC5D tables when needed"));
  // The default comes from kDefaultBcTableUrl, copied into a std::string for default_value.
  c.arg(text("bc_table_url").default_value(std::string(kDefaultBcTableUrl))
            .help("Base URL for BC5D table downloads"));
  c.arg(flag("bc_table_refresh")
            .help("Force re-download even if cached"));
  // Always in inches per its help, while twist_rate below follows --units.
  c.arg(number("bullet_length")
            .help("Bullet length in inches (for BC table lookup; estimated from diameter if not provided)"));
  // Following its help, an imperial value of 10 means one turn in 10 inches.
  c.arg(number("twist_rate")
            .help("Barrel twist rate (inches/turn for imperial, mm/turn for metric; e.g. imperial 10 = 1:10\")"));
  // true_or_false with optional_value("true"): a bare --twist-right reads as true. When the option
  // is absent, runtime.trajectory_twist_right is the default text.
  c.arg(true_or_false("twist_right").default_value(runtime.trajectory_twist_right).optional_value("true")
            .help("Twist hand: `--twist-right` or `--twist-right true` = right-hand (default); "
                  "`--twist-right false` = left-hand"));
  // latitude and longitude are bounded and accept hyphen values, so a southern or western value
  // such as -33.9 is read as the value. shot_direction stays unbounded.
  c.arg(bounded("latitude", kLatitudeBounds).allow_hyphen_values()
            .help("Latitude for Coriolis effect and weather zones (degrees, -90 to 90)"));
  c.arg(bounded("longitude", kLongitudeBounds).allow_hyphen_values()
            .help("Longitude for weather zones (degrees, -180 to 180)"));
  c.arg(number("shot_direction")
            .help("Shot direction/azimuth for Coriolis and weather zones (degrees, 0=North, 90=East)"));
  // Signed, with positive meaning uphill; allow_hyphen_values lets -5 through as a value. The
  // default of 0.0 means level.
  c.arg(number("shooting_angle").default_value("0.0").allow_hyphen_values()
            .help("Shooting angle (degrees, positive = uphill, negative = downhill)"));
  return c;
}

// Powder model, zero-day conditions, online service, weather zones, moving
// target and dope-card settings.
args::Command add_powder_online_and_dope_card(args::Command c) {
  // The same four powder options lead declares, using the same help texts.
  c.arg(flag("use_powder_sensitivity")
            .help(std::string(kUsePowderSensitivityHelp)));
  c.arg(number("powder_temp_sensitivity")
            .help(std::string(kPowderTempSensitivityHelp)));
  c.arg(number("powder_temp")
            .help(std::string(kPowderTempHelp)));
  c.arg(text("powder_temp_curve").value_name("TEMP:VEL,...")
            .help(std::string(kPowderTempCurveHelp)));
  // Bounded like velocity. Its help says it wins over both powder models when the zero-day
  // velocity is resolved.
  c.arg(bounded("zero_velocity", kVelocityBounds)
            .help("Zero-day muzzle velocity for --auto-zero (fps imperial / m·s⁻¹ metric). Use when the rifle was "
                  "zeroed at a different velocity than this shot. Overrides both powder models"));
  // Per their help, the zero_* options matter for --auto-zero. Temperature, altitude and powder
  // temperature accept hyphen values; zero_pressure does not.
  c.arg(number("zero_temperature").allow_hyphen_values()
            .help("Zero-day air temperature for --auto-zero (°F imperial / °C metric). Also resolves zero-day "
                  "velocity for the linear powder-sensitivity model unless --zero-velocity is set"));
  c.arg(number("zero_pressure")
            .help("Zero-day barometric pressure for --auto-zero (inHg imperial / hPa metric)"));
  c.arg(bounded("zero_humidity", kHumidityBounds)
            .help("Zero-day relative humidity for --auto-zero (percent, 0-100)"));
  c.arg(number("zero_altitude").allow_hyphen_values()
            .help("Zero-day altitude for --auto-zero (feet imperial / meters metric)"));
  // Per its help, the zero-day powder temperature is taken from this value first, then an explicit
  // --zero-temperature, then an explicit --powder-temp. An explicit --zero-velocity still
  // overrides all three.
  c.arg(number("zero_powder_temp").allow_hyphen_values()
            .help("Zero-day powder temperature for --auto-zero (°F/°C). With --powder-temp-curve, the curve is "
                  "interpolated at this temperature to resolve the zero-day muzzle velocity. When omitted, the "
                  "curve follows an explicit --zero-temperature; otherwise it inherits an explicit shot-day "
                  "--powder-temp. An explicit --zero-velocity still takes precedence"));
  c.arg(flag("online")
            .help("Route calculations through Flask API for ML enhancements"));
  c.arg(text("api_url").default_value(std::string(kDefaultApiUrl))
            .help("API endpoint URL"));
  c.arg(flag("offline_fallback")
            .help("Use local calculation if API fails"));
  c.arg(flag("compare")
            .help("Show comparison between local and API results"));
  // A whole number of seconds with a default of 10, unlike the decimal options elsewhere.
  c.arg(whole_number("api_timeout").default_value("10")
            .help("API timeout in seconds"));
  c.arg(flag("enable_weather_zones")
            .help("Enable automatic weather zone generation"));
  c.arg(flag("enable_3d_weather")
            .help("Enable 3D weather with altitude corrections"));
  // wind_shear_model is an enumeration defaulting to power_law. weather_zone_interpolation below
  // is plain text, so a value outside linear, cubic and step is not refused by this grammar.
  c.arg(enumerated<base::WindShearModelArg>("wind_shear_model").default_value("power_law")
            .help("Wind shear model: none, logarithmic, power_law, ekman_spiral, custom_layers"));
  c.arg(text("weather_zone_interpolation").default_value("linear")
            .help("Weather zone interpolation: linear, cubic, step"));
  // Bounded with a default of 0.0, which per its help disables both outputs. The ring radius is
  // speed times time of flight, so 5 m/s at a 0.8 s flight gives a 4 m ring.
  c.arg(bounded("target_speed", kTargetSpeedBounds).default_value("0.0")
            .help("Target speed for moving-target holds (mph for imperial, m/s for metric — same convention as "
                  "`lead --target-speed`). Drives two independent outputs when > 0: the PDF dope card's "
                  "assumed-90-degree-crossing Lead column, and — for every output format — a per-point mover Ring "
                  "column/field (ZQF-1325): ring radius = target_speed x point ToF, the \"fire when the mover "
                  "enters the ring\" technique. See CLI_USAGE.md for the full mover-ring writeup. 0 (default) "
                  "disables both"));
  c.arg(text("powder")
            .help("Powder type/name (for PDF metadata)"));
  c.arg(text("bullet_name")
            .help("Bullet name (for PDF metadata)"));
  c.arg(text("location_name")
            .help("Location name for PDF header (overrides --site for display)"));
  // Its help says PDF output needs it, but it is not required() here, since other formats do
  // without it.
  c.arg(file_path("output_file").value_name("FILE")
            .help("Output file path (required for PDF format)"));
  // single_number with a default of 1.0. Per its help, 1.5 means 50% larger, and it wins over
  // --font-preset.
  c.arg(single_number("font_scale").default_value("1.0")
            .help("Font scale factor for PDF output (1.0 = default, 1.5 = 50% larger)"));
  c.arg(text("font_preset").value_name("SIZE")
            .help("Font size preset (small, medium, large) — overridden by --font-scale if both given"));
  c.arg(flag("bold_data")
            .help("Use bold font for data cells in PDF output"));
  // The same adjustment_unit the table commands declare. Here it also sets the unit of the PDF
  // columns and the table's ring column.
  c.arg(enumerated<base::AdjustmentUnit>("adjustment_unit").default_value("mil")
            .help("Angular unit for the PDF dope card's Drop/Wind/Lead columns AND the --target-speed mover Ring "
                  "table column (mil or moa). CSV/JSON ring fields stay mil/meters — their names carry the unit "
                  "contract"));
  return c;
}

}  // namespace

// Runs the three builders in this order, which fixes the order of the options. The command is
// moved through each builder by value, then grouped as "Trajectory".
args::Command trajectory_command(args::Command c) {
  c = add_inputs_and_output(std::move(c));
  c = add_geometry_and_physics(std::move(c));
  c = add_powder_online_and_dope_card(std::move(c));
  return with_group(std::move(c), "Trajectory").about("Calculate a single trajectory");
}

}  // namespace orvane::cli::grammar
