/*
 * Checks that base::read_decimal, reached here through the args header, accepts only a sign,
 * digits with an optional point and exponent, and the words NaN and Infinity in any case, refusing
 * whitespace, hex, commas and doubled signs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "args/args.h"

namespace orvane::args {
namespace {

TEST(ReadDecimal, AcceptsTheDecimalSyntaxOnly) {
  struct Case {
    const char* text;
    bool reads;
    double value;
  };
  // Overflow and underflow still count as reads: "1e400" gives infinity and "1e-400" gives zero,
  // rather than a refusal.
  const Case cases[] = {
      {"2800", true, 2800},   {"2.8e3", true, 2800}, {"+1.5", true, 1.5}, {"-0.25", true, -0.25},
      {".5", true, 0.5},      {"5.", true, 5},       {"1E-2", true, 0.01}, {"1e400", true, INFINITY},
      {"1e-400", true, 0.0},  {"", false, 0},        {" 2800", false, 0}, {"2800 ", false, 0},
      {"abc", false, 0},      {".", false, 0},       {"1e", false, 0},    {"0x10", false, 0},
      {"nan(1)", false, 0},   {"1,5", false, 0},     {"--1", false, 0},   {"e5", false, 0},
  };
  for (const Case& c : cases) {
    std::optional<double> v = base::read_decimal(c.text);
    ASSERT_EQ(v.has_value(), c.reads) << c.text;
    if (c.reads) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
  // NaN is checked apart because it never equals itself, so it cannot sit in the table above.
  EXPECT_TRUE(std::isnan(*base::read_decimal("NaN")));
  EXPECT_EQ(*base::read_decimal("-Infinity"), -INFINITY);
  EXPECT_EQ(*base::read_decimal("iNf"), INFINITY);
}

}  // namespace
}  // namespace orvane::args
