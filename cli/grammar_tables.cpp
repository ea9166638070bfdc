// The profile-backed table commands: `mpbr`, `come-ups`, `lead`, `wind-card`,
// `stability` and `range-table`, each listed in help order. Their projectile
// inputs are optional here because the run may take them from the saved
// profile named by --profile.
#include <string>
#include <string_view>
#include <utility>

#include "cli/grammar.h"
#include "cli/grammar_support.h"

namespace orvane::cli::grammar {
namespace {

// Help texts that several of these commands share word for word.
constexpr std::string_view kProfileHelp = "Load parameters from saved profile";
// Each of these constants is help text only. Changing one changes the help of every command below
// that uses it, but it never changes how a value is parsed.
constexpr std::string_view kVelocityHelp = "Initial velocity (fps or m/s based on --units)";
constexpr std::string_view kBcHelp = "Ballistic coefficient";
constexpr std::string_view kMassHelp = "Mass (grains for imperial, grams for metric)";
constexpr std::string_view kDiameterHelp = "Diameter (inches for imperial, mm for metric)";
constexpr std::string_view kDragModelHelp = "Drag model (G1, G7)";
constexpr std::string_view kZeroDistanceHelp = "Zero distance (yards for imperial, meters for metric)";
constexpr std::string_view kStartHelp = "Start range (yards or meters)";
constexpr std::string_view kEndHelp = "End range (yards or meters)";
constexpr std::string_view kStepHelp = "Range step (yards or meters)";
constexpr std::string_view kAdjustmentUnitHelp = "Adjustment unit (mil or moa)";
constexpr std::string_view kSightHeightHelp = "Sight height above bore (inches for imperial, mm for metric)";
// Temperature and pressure are declared in every command here without a default_value. A missing
// value therefore stays absent in the grammar, and the fallback named in this text is not set by
// this file.
constexpr std::string_view kTemperatureHelp =
    "Temperature (Fahrenheit or Celsius based on --units; default 59 F / 15 C)";
constexpr std::string_view kPressureHelp = "Pressure (inHg or hPa based on --units; default 29.92 inHg / 1013.25 hPa)";
constexpr std::string_view kHumidityHelp = "Humidity (0-100%)";
constexpr std::string_view kAltitudeHelp = "Altitude (feet or meters based on --units)";
constexpr std::string_view kWindSpeedHelp = "Wind speed (mph or m/s based on --units)";
constexpr std::string_view kWindDirectionHelp = "Wind direction (degrees, 0=headwind, 90=from right)";
constexpr std::string_view kOutputHelp = "Output format";

// Turns a shared string_view text into the std::string that help() is given here. Each call builds
// a new string, so every command gets its own copy.
std::string s(std::string_view text) { return std::string(text); }

}  // namespace

// Takes the command by value, appends its options in the order of the c.arg calls, and returns it.
// The caller chooses the command's name, and this function only fills it in.
args::Command mpbr_command(args::Command c) {
  // --profile is read here as free text with value_name NAME, not as a file path. In trajectory,
  // --profile is a CSV file_path, and the saved-profile name is --saved-profile instead.
  c.arg(text("profile").value_name("NAME").help(s(kProfileHelp)));
  // bounded() checks the value against kVelocityBounds while parsing. range-table and stability
  // declare velocity with plain number() instead.
  c.arg(bounded("velocity", kVelocityBounds).short_name('v').help(s(kVelocityHelp)));
  c.arg(bounded("bc", kBcBounds).short_name('b').help(s(kBcHelp)));
  c.arg(bounded("mass", kMassBounds).short_name('m').help(s(kMassHelp)));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d').help(s(kDiameterHelp)));
  // The default "g1" is the text form of a base::DragModelArg value, so it must stay a spelling
  // the enumerated parser accepts. This help lists G1 and G7 only, while trajectory's help also
  // lists Custom.
  c.arg(enumerated<base::DragModelArg>("drag_model").default_value("g1").help(s(kDragModelHelp)));
  // An option only mpbr has. It is a plain number() with no bounds, so zero or negative diameters
  // are not refused by the grammar.
  c.arg(number("vital_zone").default_value("8.0")
            .help("Vital zone diameter (inches for imperial, cm for metric)"));
  c.arg(number("sight_height").help(s(kSightHeightHelp)));
  c.arg(number("temperature").help(s(kTemperatureHelp)));
  c.arg(number("pressure").help(s(kPressureHelp)));
  // Humidity is bounded by kHumidityBounds and defaults to 50.0, the same pair come-ups, lead and
  // range-table use. Only wind-card reads it without bounds.
  c.arg(bounded("humidity", kHumidityBounds).default_value("50.0").help(s(kHumidityHelp)));
  c.arg(number("altitude").default_value("0.0").help(s(kAltitudeHelp)));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table").help(s(kOutputHelp)));
  // The group name "Mpbr" and the about text are applied last, to the command that with_group
  // returns.
  return with_group(std::move(c), "Mpbr").about("Calculate Maximum Point-Blank Range (MPBR)");
}

// Like mpbr, but with a required zero_distance and a table spanning start to end in step
// increments. The defaults give ranges 100 to 1200 every 50, which is 23 rows if both ends are
// included.
args::Command come_ups_command(args::Command c) {
  c.arg(text("profile").value_name("NAME").help(s(kProfileHelp)));
  c.arg(bounded("velocity", kVelocityBounds).short_name('v').help(s(kVelocityHelp)));
  c.arg(bounded("bc", kBcBounds).short_name('b').help(s(kBcHelp)));
  c.arg(bounded("mass", kMassBounds).short_name('m').help(s(kMassHelp)));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d').help(s(kDiameterHelp)));
  c.arg(enumerated<base::DragModelArg>("drag_model").default_value("g1").help(s(kDragModelHelp)));
  c.arg(number("zero_distance").required().help(s(kZeroDistanceHelp)));
  c.arg(number("start").default_value("100.0").help(s(kStartHelp)));
  c.arg(number("end").default_value("1200.0").help(s(kEndHelp)));
  // Only step is bounded, by kTableStepBounds. start and end are plain numbers, so nothing in this
  // grammar orders them or limits the span.
  c.arg(bounded("step", kTableStepBounds).default_value("50.0").help(s(kStepHelp)));
  // The default "mil" must match a base::AdjustmentUnit spelling. The help lists mil and moa.
  c.arg(enumerated<base::AdjustmentUnit>("adjustment_unit").default_value("mil").help(s(kAdjustmentUnitHelp)));
  c.arg(number("sight_height").help(s(kSightHeightHelp)));
  c.arg(number("temperature").help(s(kTemperatureHelp)));
  c.arg(number("pressure").help(s(kPressureHelp)));
  c.arg(bounded("humidity", kHumidityBounds).default_value("50.0").help(s(kHumidityHelp)));
  c.arg(number("altitude").default_value("0.0").help(s(kAltitudeHelp)));
  // Both wind options default to 0.0, so by default come-ups supplies a zero-speed wind from
  // straight ahead. range-table defaults differ.
  c.arg(number("wind_speed").default_value("0.0").help(s(kWindSpeedHelp)));
  c.arg(number("wind_direction").default_value("0.0").help(s(kWindDirectionHelp)));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table").help(s(kOutputHelp)));
  return with_group(std::move(c), "ComeUps").about("Generate come-up (elevation adjustment) table");
}

// Lead's options, in order: projectile, atmosphere and wind, then powder, the moving target, range
// span, unit and format. Only target_speed is required.
args::Command lead_command(args::Command c) {
  c.arg(text("profile").value_name("NAME").help(s(kProfileHelp)));
  c.arg(bounded("velocity", kVelocityBounds).short_name('v').help(s(kVelocityHelp)));
  c.arg(bounded("bc", kBcBounds).short_name('b').help(s(kBcHelp)));
  c.arg(bounded("mass", kMassBounds).short_name('m').help(s(kMassHelp)));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d').help(s(kDiameterHelp)));
  c.arg(enumerated<base::DragModelArg>("drag_model").default_value("g1").help(s(kDragModelHelp)));
  c.arg(number("sight_height").help(s(kSightHeightHelp)));
  c.arg(number("temperature").help(s(kTemperatureHelp)));
  c.arg(number("pressure").help(s(kPressureHelp)));
  c.arg(bounded("humidity", kHumidityBounds).default_value("50.0").help(s(kHumidityHelp)));
  c.arg(number("altitude").default_value("0.0").help(s(kAltitudeHelp)));
  c.arg(number("wind_speed").default_value("0.0").help(s(kWindSpeedHelp)));
  c.arg(number("wind_direction").default_value("0.0").help(s(kWindDirectionHelp)));
  // These four powder help texts are not among this file's shared constants, so they are converted
  // with std::string directly. Trajectory declares the same four options with the same texts.
  c.arg(flag("use_powder_sensitivity")
            .help(std::string(kUsePowderSensitivityHelp)));
  c.arg(number("powder_temp_sensitivity")
            .help(std::string(kPowderTempSensitivityHelp)));
  c.arg(number("powder_temp")
            .help(std::string(kPowderTempHelp)));
  c.arg(text("powder_temp_curve").value_name("TEMP:VEL,...")
            .help(std::string(kPowderTempCurveHelp)));
  // required() means the command is refused without --target-speed even when a profile is given.
  // Trajectory declares the same option as optional with a default of 0.0.
  c.arg(bounded("target_speed", kTargetSpeedBounds).required()
            .help("Target speed (mph for imperial, m/s for metric)"));
  // Unbounded degrees with a default of 90, a left-to-right crossing per the help. Nothing here
  // wraps values such as 450 or -90 into 0 to 360.
  c.arg(number("target_angle").default_value("90.0")
            .help("Direction of target travel relative to the line of sight, degrees: 0 = directly away, 90 = "
                  "crossing left-to-right, 180 = directly toward, 270 = crossing right-to-left"));
  // Optional and without a default. When given, it is checked against kTargetLengthBounds.
  c.arg(bounded("target_length", kTargetLengthBounds)
            .help("Target length for body-length holds (inches for imperial, mm for metric)"));
  // Lead defaults to a shorter, coarser span than come-ups: 100 to 600 every 100, which is six
  // ranges if both ends count.
  c.arg(number("start").default_value("100.0").help(s(kStartHelp)));
  c.arg(number("end").default_value("600.0").help(s(kEndHelp)));
  c.arg(bounded("step", kTableStepBounds).default_value("100.0").help(s(kStepHelp)));
  c.arg(enumerated<base::AdjustmentUnit>("adjustment_unit").default_value("mil").help(s(kAdjustmentUnitHelp)));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table").help(s(kOutputHelp)));
  return with_group(std::move(c), "Lead").about("Moving-target lead table (hold in the direction of target travel)");
}

// Requires zero_distance like come-ups. Wind comes from the wind_speeds list and one or several
// angles rather than from wind_speed and wind_direction.
args::Command wind_card_command(args::Command c) {
  c.arg(text("profile").value_name("NAME").help(s(kProfileHelp)));
  c.arg(bounded("velocity", kVelocityBounds).short_name('v').help(s(kVelocityHelp)));
  c.arg(bounded("bc", kBcBounds).short_name('b').help(s(kBcHelp)));
  c.arg(bounded("mass", kMassBounds).short_name('m').help(s(kMassHelp)));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d').help(s(kDiameterHelp)));
  c.arg(enumerated<base::DragModelArg>("drag_model").default_value("g1").help(s(kDragModelHelp)));
  c.arg(number("zero_distance").required().help(s(kZeroDistanceHelp)));
  // Kept as one text value. The default "5,10,15,20" names four speeds, and splitting and reading
  // each number is not done by this grammar.
  c.arg(text("wind_speeds").default_value("5,10,15,20")
            .help("Comma-separated wind speeds to calculate (mph or m/s)"));
  // conflicts_with is declared on both options, so giving both is refused whichever comes first.
  // No default_value is set, so the "Default 90" in the help is not applied here; with neither
  // option, the angle is absent.
  c.arg(bounded("wind_angle", kWindAngleBounds).conflicts_with("wind_angles")
            .help("Wind angle in DEGREES, wind-FROM convention (matches --wind-direction): 0 = headwind, 90 = from "
                  "the right (full value), 180 = tailwind, 270 = from the left. Positive drift = dial right. "
                  "Default 90"));
  c.arg(text("wind_angles").conflicts_with("wind_angle")
            .help("Comma-separated wind angles (degrees, wind-FROM) — emits one complete card per angle. Example: "
                  "--wind-angles 30,60,90"));
  // Defaults of 100 to 1000 every 100 give ten ranges if both ends count.
  c.arg(number("start").default_value("100.0").help(s(kStartHelp)));
  c.arg(number("end").default_value("1000.0").help(s(kEndHelp)));
  c.arg(bounded("step", kTableStepBounds).default_value("100.0").help(s(kStepHelp)));
  c.arg(enumerated<base::AdjustmentUnit>("adjustment_unit").default_value("mil").help(s(kAdjustmentUnitHelp)));
  c.arg(number("sight_height").help(s(kSightHeightHelp)));
  c.arg(number("temperature").help(s(kTemperatureHelp)));
  c.arg(number("pressure").help(s(kPressureHelp)));
  // Unlike every other command, the wind card reads humidity without bounds.
  c.arg(number("humidity").default_value("50.0").help(s(kHumidityHelp)));
  c.arg(number("altitude").default_value("0.0").help(s(kAltitudeHelp)));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table").help(s(kOutputHelp)));
  return with_group(std::move(c), "WindCard").about("Generate wind drift card (wind deflection at multiple speeds)");
}

// Stability declares no bc, drag model, sight height, humidity or wind. length and twist_rate are
// required, while mass, diameter and velocity are optional.
args::Command stability_command(args::Command c) {
  c.arg(text("profile").value_name("NAME").help(s(kProfileHelp)));
  // mass and diameter are plain numbers here, not bounded as in mpbr, come-ups, lead and
  // wind-card.
  c.arg(number("mass").short_name('m')
            .help("Bullet mass (grains for imperial, grams for metric)"));
  c.arg(number("diameter").short_name('d')
            .help("Bullet diameter (inches for imperial, mm for metric)"));
  c.arg(number("length").short_name('l').required()
            .help("Bullet length (inches for imperial, mm for metric)"));
  c.arg(number("twist_rate").short_name('t').required()
            .help("Barrel twist rate (inches/turn for imperial, mm/turn for metric)"));
  // Unbounded and without a default_value. The 2700 fps / 823 m/s fallback named in the help is
  // not set by this grammar.
  c.arg(number("velocity").short_name('v')
            .help("Muzzle velocity (fps for imperial, m/s for metric; default: 2700 fps / 823 m/s)"));
  c.arg(number("temperature").help(s(kTemperatureHelp)));
  c.arg(number("pressure").help(s(kPressureHelp)));
  c.arg(number("altitude").default_value("0.0").help(s(kAltitudeHelp)));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table").help(s(kOutputHelp)));
  return with_group(std::move(c), "Stability").about("Analyze gyroscopic stability (Miller stability factor)");
}

// Same projectile options and range defaults as come-ups, 100 to 1200 every 50, plus wind with
// non-zero defaults.
args::Command range_table_command(args::Command c) {
  c.arg(text("profile").value_name("NAME").help(s(kProfileHelp)));
  // The range table reads the projectile without bounds.
  c.arg(number("velocity").short_name('v').help(s(kVelocityHelp)));
  c.arg(number("bc").short_name('b').help(s(kBcHelp)));
  c.arg(number("mass").short_name('m').help(s(kMassHelp)));
  c.arg(number("diameter").short_name('d').help(s(kDiameterHelp)));
  c.arg(enumerated<base::DragModelArg>("drag_model").default_value("g1").help(s(kDragModelHelp)));
  c.arg(number("zero_distance").required().help(s(kZeroDistanceHelp)));
  c.arg(number("start").default_value("100.0").help(s(kStartHelp)));
  c.arg(number("end").default_value("1200.0").help(s(kEndHelp)));
  c.arg(bounded("step", kTableStepBounds).default_value("50.0").help(s(kStepHelp)));
  // Unlike come-ups and lead, wind here defaults to 10 from 90 degrees. kWindDirectionHelp names
  // 90 as "from right", so the default table carries a full-value crosswind.
  c.arg(number("wind_speed").default_value("10.0").help(s(kWindSpeedHelp)));
  c.arg(number("wind_direction").default_value("90.0").help(s(kWindDirectionHelp)));
  c.arg(enumerated<base::AdjustmentUnit>("adjustment_unit").default_value("mil").help(s(kAdjustmentUnitHelp)));
  c.arg(number("sight_height").help(s(kSightHeightHelp)));
  c.arg(number("temperature").help(s(kTemperatureHelp)));
  c.arg(number("pressure").help(s(kPressureHelp)));
  c.arg(bounded("humidity", kHumidityBounds).default_value("50.0").help(s(kHumidityHelp)));
  c.arg(number("altitude").default_value("0.0").help(s(kAltitudeHelp)));
  c.arg(enumerated<base::OutputFormat>("output").short_name('o').default_value("table").help(s(kOutputHelp)));
  // The about text is chained onto the command returned by with_group, as in the other builders.
  return with_group(std::move(c), "RangeTable")
      .about("Generate comprehensive range table (drop, wind, velocity, energy, ToF)");
}

}  // namespace orvane::cli::grammar
