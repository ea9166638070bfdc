// The analysis commands with required projectile inputs: `monte-carlo`,
// `zero`, `estimate-bc`, `generate-bc-segments` and `true-velocity`, each
// listed in help order.
#include <string>
#include <utility>

#include "cli/grammar.h"
#include "cli/grammar_support.h"

namespace orvane::cli::grammar {

// Receives the command already named `monte-carlo` and appends its 25 arguments in help order. The
// shared default texts are fetched once at the top because two arguments take their defaults from
// them rather than from literals.
args::Command monte_carlo_command(args::Command c) {
  const RuntimeDefaultTexts& runtime = runtime_default_texts();
  // Velocity, bc, mass and diameter use the inclusive bounds of grammar_support.h. These bounds do
  // not depend on --units, so the same limits hold for fps and m/s: 0 and 6000 pass, and 6000.1 is
  // rejected while parsing.
  c.arg(bounded("velocity", kVelocityBounds).short_name('v').required()
            .help("Base velocity (fps for imperial, m/s for metric)"));
  c.arg(number("angle").short_name('a').default_value("0.0")
            .help("Launch angle (degrees)"));
  c.arg(bounded("bc", kBcBounds).short_name('b').required()
            .help("Ballistic coefficient"));
  c.arg(bounded("mass", kMassBounds).short_name('m').required()
            .help("Mass (grains for imperial, grams for metric)"));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d').required()
            .help("Diameter (inches for imperial, mm for metric)"));
  // whole_number parses an unsigned 64-bit integer, so "-5" or "2.5" fails at parse time instead
  // of reaching the simulation.
  c.arg(whole_number("num_sims").short_name('n').default_value("1000")
            .help("Number of simulations"));
  c.arg(number("velocity_std").default_value("1.0")
            .help("Velocity standard deviation (fps for imperial, m/s for metric)"));
  c.arg(number("angle_std").default_value("0.1")
            .help("Angle standard deviation (degrees)"));
  c.arg(number("bc_std").default_value("0.01")
            .help("BC standard deviation"));
  c.arg(number("wind_std").default_value("1.0")
            .help("Wind speed standard deviation (mph for imperial, m/s for metric)"));
  // The long name derived from the id is --wind-direction-std. The visible alias adds
  // --wind-dir-std as a second spelling of the same argument id.
  c.arg(number("wind_direction_std").visible_alias("wind-dir-std").default_value("0.0")
            .help("Wind direction standard deviation (degrees)"));
  c.arg(number("wind_speed").default_value("0.0")
            .help("Base wind speed (mph for imperial, m/s for metric)"));
  c.arg(number("wind_direction").default_value("0.0")
            .help("Base wind direction (degrees; wind-FROM: 0=headwind, 90=from right, 180=tailwind)"));
  // Bounded to -100..100 inclusive. allow_hyphen_values lets a downdraft such as "-3" be taken as
  // the value rather than read as an option. The default is the run-time zero text shared with the
  // other zero defaults.
  c.arg(bounded("wind_vertical", kWindVerticalBounds).default_value(runtime.monte_carlo_wind_vertical)
            .allow_hyphen_values()
            .help("Base vertical wind, mph (imperial) or m/s (metric); positive = updraft (raises POI)"));
  // target_distance and target_radius carry no default_value, so an omitted value stays absent in
  // the parse result. The 0.3 m named in the help is not set by the grammar.
  c.arg(number("target_distance")
            .help("Target distance (yards for imperial, meters for metric)"));
  c.arg(number("target_radius")
            .help("Hit-zone radius around the point of aim at the target plane (yards for imperial, meters for "
                  "metric). A \"hit\" is a simulation landing within this radius. Default 0.3 m"));
  c.arg(file_path("drag_table").value_name("FILE")
            .help(std::string(kDragTableHelp)));
  // alias, unlike visible_alias, adds --cant-angle as a further spelling. Help shows DEGREES
  // instead of the upper-cased id.
  c.arg(number("cant").alias("cant-angle").value_name("DEGREES").default_value(runtime.monte_carlo_cant)
            .help(std::string(kCantHelp)));
  // Shares kCantHelp with other listings word for word, so editing that constant changes every
  // command that uses it.
  c.arg(flag("wez")
            .help("WEZ (Weapon Employment Zone) sweep mode: report hit probability vs range for a target size "
                  "instead of a single summary. See CLI_USAGE.md's WEZ section"));
  // requires_arg ties this option and the four sweep options below to --wez. target_size is plain
  // text here, so neither the "WxH" form nor the radius form is checked by the grammar.
  c.arg(text("target_size").value_name("WxH|R").requires_arg("wez")
            .help("WEZ target size: `WIDTHxHEIGHT` (inches for imperial, cm for metric; e.g. `18x30`) for a "
                  "rectangle centered on the point of aim, or a single number for a circular radius (same units; "
                  "same semantics as `--target-radius`, just in target-size units). Required with `--wez`"));
  c.arg(number("wind_call_error").default_value("0.0").requires_arg("wez")
            .help("Shooter's wind CALL error (mph for imperial, m/s for metric): the uncertainty in the shooter's "
                  "own estimate of wind speed, as distinct from `--wind-std`'s physical gustiness. Composed with "
                  "`--wind-std` in quadrature for the underlying dispersion: effective_wind_std = "
                  "sqrt(wind_std^2 + wind_call_error^2). Only used with `--wez`"));
  c.arg(number("wez_start").default_value("200.0").requires_arg("wez")
            .help("WEZ sweep start range (yards for imperial, meters for metric)"));
  c.arg(number("wez_end").default_value("1000.0").requires_arg("wez")
            .help("WEZ sweep end range, inclusive (yards for imperial, meters for metric)"));
  c.arg(number("wez_step").default_value("100.0").requires_arg("wez")
            .help("WEZ sweep step (yards for imperial, meters for metric)"));
  // enumerated builds a choice parser from MonteCarloOutput's value list. The parse result carries
  // the chosen index, which is the enumeration's discriminant.
  c.arg(enumerated<base::MonteCarloOutput>("output").short_name('o').default_value("summary")
            .help("Output format"));
  // with_group collects the ids present at this point, so an argument appended after this call
  // would fall outside the MonteCarlo group.
  return with_group(std::move(c), "MonteCarlo").about("Run Monte Carlo simulation");
}

// Uses the same four bounded projectile inputs as monte-carlo, but here target_distance is
// required.
args::Command zero_command(args::Command c) {
  c.arg(bounded("velocity", kVelocityBounds).short_name('v').required()
            .help("Initial velocity (fps for imperial, m/s for metric)"));
  c.arg(bounded("bc", kBcBounds).short_name('b').required()
            .help("Ballistic coefficient"));
  c.arg(bounded("mass", kMassBounds).short_name('m').required()
            .help("Mass (grains for imperial, grams for metric)"));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d').required()
            .help("Diameter (inches for imperial, mm for metric)"));
  c.arg(number("target_distance").required()
            .help("Target distance (yards for imperial, meters for metric)"));
  // allow_hyphen_values lets a target below the line be given as a negative height, for example
  // --target-height -2.5.
  c.arg(number("target_height").default_value("0.0").allow_hyphen_values()
            .help("Target height (yards for imperial, meters for metric)"));
  // sight_height, temperature and pressure have no default_value. The unit-dependent defaults
  // quoted in the help (59 F / 15 C) are not set by the grammar, so an omitted value stays absent.
  c.arg(number("sight_height")
            .help("Sight height above bore (inches for imperial, mm for metric)"));
  c.arg(number("temperature")
            .help("Temperature (Fahrenheit or Celsius based on --units; default 59 F / 15 C)"));
  c.arg(number("pressure")
            .help("Pressure (inHg or hPa based on --units; default 29.92 inHg / 1013.25 hPa)"));
  // Bounded 0..100 inclusive with default "50.0". Altitude below is a plain number with no range
  // check.
  c.arg(bounded("humidity", kHumidityBounds).default_value("50.0")
            .help("Humidity (0-100%)"));
  c.arg(number("altitude").default_value("0.0")
            .help("Altitude (feet or meters based on --units)"));
  // Shares kDragTableHelp with monte-carlo, so one edit of the constant changes both help texts.
  c.arg(file_path("drag_table").value_name("FILE")
            .help(std::string(kDragTableHelp)));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table")
            .help("Output format"));
  return with_group(std::move(c), "Zero").about("Calculate zero angle for a target");
}

// Takes no bc argument. Drop input comes either as --data or as the two legacy distance/drop pairs
// further down.
args::Command estimate_bc_command(args::Command c) {
  c.arg(bounded("velocity", kVelocityBounds).short_name('v').required()
            .help("Initial velocity (fps for imperial, m/s for metric)"));
  c.arg(bounded("mass", kMassBounds).short_name('m').required()
            .help("Mass (grains for imperial, grams for metric)"));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d').required()
            .help("Diameter (inches for imperial, mm for metric)"));
  // data and velocity_data are plain text, so their "dist,drop;..." layout is not checked while
  // parsing.
  c.arg(text("data")
            .help("Drop data: \"dist,drop;dist,drop;...\" (distance in yd/m, drop in in/m). n-point alternative to "
                  "--distance1/--drop1/--distance2/--drop2"));
  c.arg(text("velocity_data")
            .help("Velocity data: \"dist,vel;dist,vel;...\" (distance in yd/m, velocity in fps/mps). Enables the "
                  "velocity-retention fit variants"));
  // Here drag_model is free text with default "both", not an enumeration, so any word passes
  // parsing. In true-velocity the same id is an enumeration.
  c.arg(text("drag_model").default_value("both")
            .help("Drag model to estimate: g1, g7, or both"));
  // No default_value: whether --zero-range was given selects between the two drop references the
  // help describes, so an omitted value must stay absent.
  c.arg(number("zero_range")
            .help("Zero range of the drop data, in yd/m (dope cards are zeroed). Given → drop is fit as "
                  "drop-below-line-of-sight from a rifle zeroed here. Omitted → drop is treated as bore-referenced "
                  "(flat-fire drop below the extended bore axis)"));
  c.arg(number("sight_height")
            .help("Sight height above bore (inches/mm) for the zeroed drop fit [default 2 in / 50 mm]"));
  c.arg(number("temperature")
            .help("Air temperature the data was measured at (°F imperial / °C metric) [default 59 F / 15 C]"));
  c.arg(number("pressure")
            .help("Barometric pressure the data was measured at (inHg imperial / hPa metric) [default 29.92 / "
                  "1013.25]"));
  c.arg(bounded("humidity", kHumidityBounds).default_value("50.0")
            .help("Relative humidity the data was measured at (percent, 0–100)"));
  c.arg(number("altitude").default_value("0.0")
            .help("Altitude the data was measured at (feet imperial / meters metric)"));
  // The grammar sets no relation between --data and the distance/drop pairs, so parsing accepts
  // either input, both, or neither.
  c.arg(number("distance1")
            .help("Distance 1 (yd/m) — legacy 2-point drop input"));
  // Only the two drops allow hyphen values, so a drop can be written as --drop1 -12.4 while the
  // distances cannot start with '-'.
  c.arg(number("drop1").allow_hyphen_values()
            .help("Drop at distance 1 (inches for imperial, meters for metric) — legacy"));
  c.arg(number("distance2")
            .help("Distance 2 (yd/m) — legacy 2-point drop input"));
  c.arg(number("drop2").allow_hyphen_values()
            .help("Drop at distance 2 (inches for imperial, meters for metric) — legacy"));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table")
            .help("Output format"));
  return with_group(std::move(c), "EstimateBC")
      .about("Estimate BC from trajectory data (drop and/or velocity), for G1, G7, or both");
}

// Takes no velocity. Only bc, mass and diameter are required, and model and drag_model are text
// with defaults.
args::Command generate_bc_segments_command(args::Command c) {
  c.arg(bounded("bc", kBcBounds).short_name('b').required()
            .help("Base ballistic coefficient"));
  c.arg(bounded("mass", kMassBounds).short_name('m').required()
            .help("Projectile mass (grains for imperial, grams for metric)"));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d').required()
            .help("Projectile diameter (inches for imperial, mm for metric)"));
  c.arg(text("model").default_value("")
            .help("Bullet model/name (e.g., \"SMK\", \"ELD-M\", \"VLD\")"));
  // Plain text, so no choice list applies and any spelling passes parsing.
  c.arg(text("drag_model").default_value("G1")
            .help("Drag model (G1 or G7)"));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table")
            .help("Output format"));
  return with_group(std::move(c), "GenerateBCSegments").about("Generate BC segments for velocity-dependent BC");
}

// measured_drop and range are both required. Each --observed value adds a further observation on
// top of this first one.
args::Command true_velocity_command(args::Command c) {
  c.arg(number("measured_drop").required()
            .help("Measured drop at the target range. Unit is MIL by default; in multi-observation mode (see "
                  "--observed) it follows --drop-unit and counts as the first observation"));
  c.arg(number("range").required()
            .help("Range at which drop was measured (yards for imperial, meters for metric)"));
  // text_list makes the option repeatable, with one value per occurrence kept in command-line
  // order. Each RANGE:DROP pair remains unparsed text after parsing.
  c.arg(text_list("observed").value_name("RANGE:DROP")
            .help("Additional observed impact \"RANGE:DROP\" for joint MV+BC calibration (ZQF-1316). Repeatable. "
                  "RANGE follows --units (yd/m); DROP follows --drop-unit. With >=1 --observed the command fits "
                  "muzzle velocity and (when the observations constrain it) ballistic coefficient jointly via the "
                  "real forward model. With zero --observed it behaves exactly as the classic single-observation "
                  "velocity truing"));
  // An enumeration with default "mil". The result index is DropUnit's discriminant.
  c.arg(enumerated<base::DropUnit>("drop_unit").default_value("mil")
            .help("Unit for --measured-drop and every --observed drop in multi-observation mode. Ignored in "
                  "single-observation mode (which is always MIL)"));
  c.arg(bounded("bc", kBcBounds).short_name('b').required()
            .help("Ballistic coefficient"));
  // Unlike in estimate-bc, drag_model here is an enumeration with default "g1", so only declared
  // names or their hidden aliases parse.
  c.arg(enumerated<base::DragModelArg>("drag_model").default_value("g1")
            .help("Drag model (G1, G7)"));
  c.arg(bounded("mass", kMassBounds).short_name('m').required()
            .help("Bullet weight (grains for imperial, grams for metric)"));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d').required()
            .help("Bullet diameter/caliber (inches for imperial, mm for metric)"));
  c.arg(number("chrono_velocity")
            .help("Chronograph velocity for comparison (fps for imperial, m/s for metric)"));
  c.arg(number("zero_distance").default_value("100.0")
            .help("Zero distance (yards for imperial, meters for metric)"));
  c.arg(number("sight_height")
            .help("Sight height above bore (inches for imperial, mm for metric) [default: 2 in / 50 mm]"));
  c.arg(number("temperature")
            .help("Temperature (Fahrenheit for imperial, Celsius for metric; default 59 F / 15 C)"));
  c.arg(number("pressure")
            .help("Pressure (inHg for imperial, hPa for metric; default 29.92 inHg / 1013.25 hPa)"));
  c.arg(bounded("humidity", kHumidityBounds).default_value("50.0")
            .help("Humidity (0-100%)"));
  c.arg(number("altitude").default_value("0.0")
            .help("Altitude (feet for imperial, meters for metric)"));
  // The command's own unit option shares the id of the global --units and so
  // shadows it here: long form only, and the two levels exchange values.
  c.arg(enumerated<base::UnitSystem>("units").value_name("UNITS").default_value("imperial")
            .help("Unit system"));
  c.arg(dir_path("bc_table_dir").value_name("DIR")
            .help("Use caliber-specific 5D BC correction tables"));
  c.arg(flag("bc_table_auto")
            .help("Auto-download BC5D tables when needed"));
  // Both URL defaults come from the grammar.h constants converted to std::string, so changing
  // kDefaultBcTableUrl or kDefaultApiUrl also changes the default shown in help.
  c.arg(text("bc_table_url").default_value(std::string(kDefaultBcTableUrl))
            .help("Base URL for BC5D table downloads"));
  // offline and offline_fallback are flags, false unless given. The grammar sets no relation
  // between them.
  c.arg(flag("offline")
            .help("Force offline mode using local calculation"));
  c.arg(flag("offline_fallback")
            .help("Use local calculation if API fails"));
  c.arg(text("api_url").default_value(std::string(kDefaultApiUrl))
            .help("API endpoint URL"));
  // Parsed as unsigned 64-bit whole seconds with default 10, so a fractional timeout such as 2.5
  // fails parsing.
  c.arg(whole_number("api_timeout").default_value("10")
            .help("API request timeout in seconds"));
  c.arg(number("bullet_length")
            .help("Bullet length in inches (for BC table lookup; estimated from diameter if not provided)"));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table")
            .help("Output format"));
  // with_group runs last, so the TrueVelocity group includes every argument above, the command's
  // own units among them.
  return with_group(std::move(c), "TrueVelocity").about("Calculate effective muzzle velocity from observed drop");
}

}  // namespace orvane::cli::grammar
