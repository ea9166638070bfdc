/*
 * Implements the range checks of --temperature and --pressure, the reader of --powder-temp-curve
 * and the profile timestamp. resolve_temperature and resolve_pressure only choose one of four
 * RangeRule tables by unit system and pass the value to apply. apply gives the rule's fallback for
 * an absent value, the value itself inside the inclusive bounds, and otherwise an error text built
 * from the rule's parts and, when given, the CSV source. parse_powder_temp_curve splits on commas,
 * converts imperial points to °C and m/s, then sorts the points and checks their spacing.
 */
#include "profiles/unit_converter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "base/decimal_reader.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "base/unit_factors.h"
#include "engine/drag.h"
#include "profiles/profile_data.h"

namespace orvane::profiles {
namespace {

// One range check: the accepted bounds, the default and the message parts.
struct RangeRule {
  // Inclusive bounds in the rule's own unit; a value equal to either bound passes.
  double lowest;
  double highest;
  // Returned as it is for an absent value; it is not checked against the bounds.
  double fallback;
  const char* option;  // "--temperature"
  const char* unit;    // "F"
  const char* range;   // "-148..392"
  const char* system;  // "imperial"
};

// The defaults are those of a saved profile that leaves the field out.
constexpr RangeRule kTemperatureImperial{-148.0, 392.0, kImperialDefaultTemperatureF,
                                         "--temperature", "F", "-148..392", "imperial"};
constexpr RangeRule kTemperatureMetric{-100.0, 200.0, kMetricDefaultTemperatureC,
                                       "--temperature", "C", "-100..200", "metric"};
constexpr RangeRule kPressureImperial{8.0, 33.0, kImperialDefaultPressureInHg,
                                      "--pressure", "inHg", "8..33", "imperial"};
constexpr RangeRule kPressureMetric{250.0, 1100.0, kMetricDefaultPressureHpa,
                                    "--pressure", "hPa", "250..1100", "metric"};

// Example: imperial temperature 400 with no source fails with "--temperature 400 F is out of range
// (expected ~-148..392 F for imperial units)"; with source {TEMP, location} the front reads "TEMP
// 400 F from the location row" instead, the number written by format_number.
base::Result<double> apply(const RangeRule& rule, std::optional<double> value,
                     const std::optional<CsvValueSource>& source) {
  if (!value) return rule.fallback;
  // NaN fails both comparisons, so it reaches the error like any value outside the bounds.
  if (*value >= rule.lowest && *value <= rule.highest) return *value;
  const std::string named_value = base::format_number(*value) + " " + rule.unit;
  const std::string what = source ? std::string(source->column) + " " + named_value + " from the " +
                                        std::string(source->row) + " row"
                                  : std::string(rule.option) + " " + named_value;
  return base::Err(what + " is out of range (expected ~" + rule.range + " " + rule.unit + " for " + rule.system +
             " units)");
}


}  // namespace

base::Result<double> UnitConverter::resolve_temperature(std::optional<double> value, base::UnitSystem units,
                                                  const std::optional<CsvValueSource>& source) {
  // Only Metric selects the metric rule; any other unit system gets the imperial one.
  return apply(units == base::UnitSystem::Metric ? kTemperatureMetric : kTemperatureImperial, value, source);
}

base::Result<double> UnitConverter::resolve_pressure(std::optional<double> value, base::UnitSystem units,
                                               const std::optional<CsvValueSource>& source) {
  return apply(units == base::UnitSystem::Metric ? kPressureMetric : kPressureImperial, value, source);
}

base::Result<std::vector<engine::PowderCurvePoint>> parse_powder_temp_curve(std::string_view text,
                                                                            base::UnitSystem units) {
  std::vector<engine::PowderCurvePoint> points;
  std::size_t piece_number = 0;
  std::size_t start = 0;
  // The <= makes the loop read the piece after the last comma too, even when it is empty; start
  // then becomes size + 1, which ends the loop.
  while (start <= text.size()) {
    // find gives npos when no comma is left; min clamps that to the end of the text.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view piece = base::trim_white_space(text.substr(start, comma - start));
    start = comma + 1;
    // Pieces are counted before the empty check, so in ",,x" the bad piece x is reported as point
    // 3.
    ++piece_number;
    if (piece.empty()) continue;
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) {
      return base::Err("--powder-temp-curve point " + std::to_string(piece_number) + " '" + std::string(piece) +
                 "' must be TEMP:VELOCITY");
    }
    const std::string_view temperature_text = base::trim_white_space(piece.substr(0, colon));
    const std::string_view velocity_text = base::trim_white_space(piece.substr(colon + 1));
    const std::optional<double> temperature = base::read_decimal(temperature_text);
    // A NaN temperature cannot be ordered among the others.
    if (!temperature || std::isnan(*temperature)) {
      return base::Err("invalid temperature '" + std::string(temperature_text) + "' in --powder-temp-curve");
    }
    const std::optional<double> velocity = base::read_decimal(velocity_text);
    if (!velocity) return base::Err("invalid velocity '" + std::string(velocity_text) + "' in --powder-temp-curve");
    // Written as a negated > so that a NaN velocity is refused along with zero and negatives.
    if (!(*velocity > 0.0)) {
      return base::Err("--powder-temp-curve velocity must be positive (got " + base::format_number(*velocity) + ")");
    }
    // Only Imperial converts: 32:2700 becomes 0 °C and 2700 times kMetresPerFoot m/s; a metric
    // curve is kept as typed.
    if (units == base::UnitSystem::Imperial) {
      points.push_back({base::fahrenheit_to_celsius(*temperature), *velocity * base::kMetresPerFoot});
    } else {
      points.push_back({*temperature, *velocity});
    }
  }
  // Counted after empty pieces are skipped, so "20:800," holds one point and is refused.
  if (points.size() < 2) {
    return base::Err("--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got " + std::to_string(points.size()) +
               ")");
  }
  // Sorting comes first so that the duplicate check below only needs to compare neighbours.
  std::stable_sort(points.begin(), points.end(),
                   [](const engine::PowderCurvePoint& a, const engine::PowderCurvePoint& b) {
                     return a.temperature_c < b.temperature_c;
                   });
  for (std::size_t i = 1; i < points.size(); ++i) {
    // An absolute gap under epsilon (about 2.2e-16) counts as a duplicate temperature.
    if (std::fabs(points[i].temperature_c - points[i - 1].temperature_c) < std::numeric_limits<double>::epsilon()) {
      return base::Err("--powder-temp-curve has duplicate temperatures");
    }
  }
  return points;
}

std::string timestamp_string() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // duration_cast truncates toward zero, so the fraction of the current second is dropped.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds < 0 ? "0" : std::to_string(seconds);
}

}  // namespace orvane::profiles
