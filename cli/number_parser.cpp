/*
 * Implements F64RangeParser. parse reads a decimal and returns it only when it is finite and
 * within the inclusive bounds; value_parser wraps that same check as a custom args::ValueParser
 * yielding a double.
 */
#include "cli/number_parser.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/text_format.h"

namespace orvane::cli {

base::Result<double, args::ValueError> F64RangeParser::parse(std::string_view raw) const {
  if (!args::is_valid_utf8(raw)) return base::Err(args::ValueError::invalid_utf8());
  std::optional<double> value = base::read_decimal(raw);
  if (!value) return base::Err(args::ValueError::validation(base::concat({"'", raw, "' is not a valid number"})));
  // NaN and infinities fail here. For example, "1e3" against bounds 0 and 500 reads fine but falls
  // through to the range error.
  if (std::isfinite(*value) && min_ <= *value && *value <= max_) return *value;
  return base::Err(args::ValueError::validation(base::format_number(*value) + " is not in range " +
                                                base::format_fixed(min_, 6) + "..=" + base::format_fixed(max_, 6)));
}

args::ValueParser F64RangeParser::value_parser() const {
  // A copy, so the lambda owns its bounds and never refers back to this parser object.
  const F64RangeParser bounds = *this;
  return args::ValueParser::custom([bounds](std::string_view raw) -> base::Result<args::Value, args::ValueError> {
    auto parsed = bounds.parse(raw);
    if (!parsed) return base::Err(std::move(parsed).error());
    return base::Result<args::Value, args::ValueError>(args::Value(std::in_place_type<double>, *parsed));
  });
}

}  // namespace orvane::cli
