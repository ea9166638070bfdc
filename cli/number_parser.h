// The bounded number parser of the command line.
//
// F64RangeParser reads a value with the command line's decimal syntax
// (read_decimal: optional sign, digits with an optional point and
// exponent, or inf/infinity/nan in any case) and accepts it only when it is
// finite and lies within [min, max], both inclusive, compared plainly (so -0
// passes a lower bound of 0). A refusal is a validation error whose message
// stands in place of the invalid value in the parser's report:
//   "'<text>' is not a valid number"             the text does not read
//   "<number> is not in range <min>..=<max>"     the number in shortest form
//                                                (NaN, inf, -inf), the bounds
//                                                with six decimals
// A raw value that is not valid UTF-8 is refused as such.
#pragma once

#include <string_view>

#include "args/value.h"
#include "base/result.h"

namespace orvane::cli {

class F64RangeParser {
 public:
  constexpr F64RangeParser(double min, double max) : min_(min), max_(max) {}
  constexpr double min() const { return min_; }
  constexpr double max() const { return max_; }

  base::Result<double, args::ValueError> parse(std::string_view raw) const;
  // The same parser as the command-line library's value parser.
  args::ValueParser value_parser() const;

 private:
  double min_;
  double max_;
};

}  // namespace orvane::cli
