// The one reader of decimal numbers typed by people or written in text files
// (command-line values, CSV fields, drag and wind tables).
//
// read_decimal takes the number exactly as it stands: an optional sign, then
// digits with an optional decimal point (at least one digit) and an optional
// exponent (e/E, optional sign, digits), or "inf", "infinity" and "nan" in any
// letter case. Nothing may surround it, not even spaces. The value is the
// correctly rounded double; a magnitude too large gives ±infinity, one too
// small gives zero or a subnormal. Anything else reads as nothing.
#pragma once

#include <optional>
#include <string_view>

namespace orvane::base {

std::optional<double> read_decimal(std::string_view text);

}  // namespace orvane::base
