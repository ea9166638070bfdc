// Atmosphere, powder and time helpers of the commands.
//
// UnitConverter groups the range checks of --temperature and --pressure that
// every command applies the same way: an absent value gives the unit system's
// default, a present one must lie within the bounds (inclusive; NaN fails),
// else the error text names the value, its unit and the accepted range.
// A value that comes from a CSV row rather than the option is named by its
// column and row ("TEMP -200 F from the location row is out of range ..."):
// the user never typed the option, so its name would mislead.
//
//   quantity     imperial             metric
//   temperature  -148..392 F, 59      -100..200 C, 15
//   pressure     8..33 inHg, 29.92    250..1100 hPa, 1013.25
//
// parse_powder_temp_curve reads --powder-temp-curve ("TEMP:VELOCITY,..." in
// °F and ft/s or °C and m/s) into points in °C and m/s, sorted by
// temperature. timestamp_string gives the `created` stamp of a saved profile.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/value_enums.h"
#include "engine/cli_api.h"

namespace orvane::profiles {

// Where a checked value came from when it was not typed: the CSV column
// that held it and the kind of row ("location", "profile").
struct CsvValueSource {
  std::string_view column;
  std::string_view row;
};

struct UnitConverter {
  // The station temperature in the command line's unit (°F or °C).
  static base::Result<double> resolve_temperature(std::optional<double> value, base::UnitSystem units,
                                            const std::optional<CsvValueSource>& source = std::nullopt);
  // The station pressure in the command line's unit (inHg or hPa).
  static base::Result<double> resolve_pressure(std::optional<double> value, base::UnitSystem units,
                                         const std::optional<CsvValueSource>& source = std::nullopt);
};

// The measured powder-temperature curve: at least two points in °C and m/s,
// in ascending temperature order, no two temperatures closer than the double
// precision machine epsilon.
base::Result<std::vector<engine::PowderCurvePoint>> parse_powder_temp_curve(std::string_view text,
                                                                            base::UnitSystem units);

// Whole seconds since 1970-01-01 00:00:00 UTC in decimal digits; "0" when the
// clock reads earlier than that.
std::string timestamp_string();

}  // namespace orvane::profiles
