// Value parsers for the numbers of the command line.
//
// Number syntax (64- and 32-bit alike): an optional sign, then digits with an
// optional decimal point (at least one digit in all) and an optional exponent
// (`e`/`E`, optional sign, digits), or one of "inf", "infinity", "nan" in any
// letter case. Nothing else is a number: no spaces, no hexadecimal, no
// "nan(...)". Magnitudes beyond the type's range read as infinity, those
// below its smallest value as zero.
//
// F64RangeParser reads such a number and accepts it only when it is finite
// and lies within [min, max] (both inclusive, plain comparisons, so -0 passes
// a lower bound of 0). Its rejections carry the message texts that the
// command-line parser shows in place of the invalid value:
//   "'<text>' is not a valid number"
//   "<number> is not in range <min:.6>..=<max:.6>"
//
// The plain parsers check only the syntax; their rejections carry a short
// reason (empty text, not a number, too large).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/result.h"

namespace orvane::cli {

// Why a raw value was refused. `invalid_utf8` marks a value that is not text
// at all; `message` is the text that stands in place of the invalid value.
struct ValueRejection {
  bool invalid_utf8 = false;
  std::string message;
};

bool is_valid_utf8(std::string_view bytes);

// The number syntax above, or nothing.
std::optional<double> read_f64(std::string_view text);
std::optional<float> read_f32(std::string_view text);

class F64RangeParser {
 public:
  constexpr F64RangeParser(double min, double max) : min_(min), max_(max) {}
  double min() const { return min_; }
  double max() const { return max_; }

  Result<double, ValueRejection> parse(std::string_view raw) const;

 private:
  double min_;
  double max_;
};

// Plain parsers: syntax only, no range.
Result<double, ValueRejection> parse_plain_f64(std::string_view raw);
Result<float, ValueRejection> parse_plain_f32(std::string_view raw);
// Decimal digits with an optional leading '+', 0 to 18446744073709551615.
Result<std::uint64_t, ValueRejection> parse_whole_number(std::string_view raw);

}  // namespace orvane::cli
