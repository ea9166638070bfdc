// Building blocks of the grammar listing: one short constructor per kind of
// argument, so that each command reads as a table of its arguments.
//
// Every named argument gets the long name `--` + its id with '_' written '-';
// the value name defaults to the id in upper case. Bounded numbers use the
// bounds named here once; enumerations take their values from value_enums.h.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "args/command.h"
#include "base/value_enums.h"
#include "cli/number_parser.h"

namespace orvane::cli::grammar {

// Inclusive bounds of the bounded numbers.
inline constexpr F64RangeParser kVelocityBounds{0.0, 6000.0};
inline constexpr F64RangeParser kBcBounds{0.001, 2.0};
inline constexpr F64RangeParser kMassBounds{0.1, 2000.0};
inline constexpr F64RangeParser kDiameterBounds{0.01, 60.0};
inline constexpr F64RangeParser kHumidityBounds{0.0, 100.0};
inline constexpr F64RangeParser kTimeStepBounds{0.00001, 0.1};
inline constexpr F64RangeParser kWindVerticalBounds{-100.0, 100.0};
inline constexpr F64RangeParser kLatitudeBounds{-90.0, 90.0};
inline constexpr F64RangeParser kLongitudeBounds{-180.0, 180.0};
inline constexpr F64RangeParser kTargetSpeedBounds{0.0, 300.0};
inline constexpr F64RangeParser kWindAngleBounds{0.0, 360.0};
inline constexpr F64RangeParser kTargetLengthBounds{0.001, 10000.0};
inline constexpr F64RangeParser kTableStepBounds{0.001, 100000.0};

// Help texts that commands in different listings share word for word.
inline constexpr std::string_view kDragTableHelp =
    "Path to a custom drag deck: CSV `mach,cd` per line. Replaces the G-model + BC for drag; bc_value is ignored "
    "when set. Mach-keyed; out-of-range Mach holds the nearest tabulated Cd";
inline constexpr std::string_view kCantHelp =
    "Rifle cant in DEGREES, positive = clockwise from the shooter (top of scope tips right). Models \"zeroed level, "
    "fired canted\": POI moves right and low. 0 = level";
inline constexpr std::string_view kUsePowderSensitivityHelp = "Enable powder temperature sensitivity";
inline constexpr std::string_view kPowderTempSensitivityHelp =
    "Powder temperature sensitivity (fps/°F imperial, m/s/°C metric). Defaults to 1.0 fps/°F (0.54864 m/s/°C)";
inline constexpr std::string_view kPowderTempHelp =
    "Powder temperature (°F/°C). With --powder-temp-curve, this is the powder temperature the curve is "
    "interpolated at to resolve muzzle velocity (defaults to --temperature when omitted, i.e. powder assumed at "
    "air temperature). With --powder-temp-sensitivity (linear model), it is the reference temperature the stated "
    "velocity was measured at (defaults to the 70°F equivalent)";
inline constexpr std::string_view kPowderTempCurveHelp =
    "Measured powder-temperature -> muzzle-velocity curve as comma-separated TEMP:VELOCITY points, e.g. "
    "\"40:2620,70:2700,100:2760\" (temps in F/C, velocities in fps / m·s⁻¹ per --units). The muzzle velocity is "
    "interpolated from this table at the powder temperature (--powder-temp, or --temperature if unset; clamped at "
    "the endpoints, no extrapolation). Data-driven, non-linear alternative that OVERRIDES "
    "--powder-temp-sensitivity when supplied";

// An option with its long name derived from the id, value type still open.
args::Arg named_option(std::string_view id);
// A switch: no value, false unless given.
args::Arg flag(std::string_view id);
// Options taking one value, by value type.
args::Arg number(std::string_view id);                                 // 64-bit, syntax only
args::Arg bounded(std::string_view id, const F64RangeParser& bounds);  // 64-bit within bounds
args::Arg single_number(std::string_view id);                          // 32-bit, syntax only
args::Arg whole_number(std::string_view id);                           // unsigned 64-bit
args::Arg text(std::string_view id);                                   // any valid text
args::Arg file_path(std::string_view id);                              // non-empty path to a file
args::Arg dir_path(std::string_view id);                               // non-empty path to a directory
args::Arg true_or_false(std::string_view id);                          // "true" or "false"
// Repeatable text: one value per occurrence, kept in command-line order.
args::Arg text_list(std::string_view id);
// A positional argument.
args::Arg positional_text(std::string_view id);
args::Arg positional_path(std::string_view id);

// The value parser of an enumeration of value_enums.h.
args::ValueParser enum_parser(std::span<const base::EnumValueDecl> values);
template <class E>
args::Arg enumerated(std::string_view id) {
  return named_option(id).parser(enum_parser(base::enum_values<E>()));
}

// Adds the argument group `group_id` holding every argument id of `command`
// (any number together, none required, no check of its own).
args::Command with_group(args::Command command, std::string group_id);


// One builder per top-level command, in declaration order: each receives the
// command with its name set and returns it complete.
args::Command solve_json_command(args::Command named);
args::Command mcp_command(args::Command named);
args::Command trajectory_command(args::Command named);
args::Command monte_carlo_command(args::Command named);
args::Command zero_command(args::Command named);
args::Command estimate_bc_command(args::Command named);
args::Command generate_bc_segments_command(args::Command named);
args::Command true_velocity_command(args::Command named);
args::Command mpbr_command(args::Command named);
args::Command come_ups_command(args::Command named);
args::Command lead_command(args::Command named);
args::Command wind_card_command(args::Command named);
args::Command stability_command(args::Command named);
args::Command range_table_command(args::Command named);
args::Command profile_command(args::Command named);
args::Command completions_command(args::Command named);

}  // namespace orvane::cli::grammar
