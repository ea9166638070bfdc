/*
 * Checks F64RangeParser, which reads a string as a double and accepts it only inside the inclusive
 * min..max bounds. A table pairs each raw text with the value expected or the exact Validation
 * message. Text that is not a number is quoted back, while an out-of-range number is printed as
 * parsed, with the bounds at six decimals. Two more tests cover invalid UTF-8 as its own error
 * kind and the args::ValueParser made from the parser.
 */
#include "cli/number_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::cli {
namespace {

using args::ValueError;

// One row of the table: the bounds, the input, and the outcome the parser must give.
struct RangeCase {
  double min, max;
  std::string raw;
  std::string expected_error;  // empty: accepted
  double expected_value = 0;
};

// Overflow and underflow differ here: "1e400" parses to inf and fails the range, while "1e-400"
// becomes 0 and passes. Surrounding spaces, hex and a NaN payload are not numbers at all.
TEST(F64RangeParser, BoundsAndMessages) {
  const RangeCase cases[] = {
      {0, 6000, "6000", "", 6000},
      {0, 6000, "0", "", 0},
      {0, 6000, "-0", "", -0.0},
      {0, 6000, "2.8e3", "", 2800},
      {0, 6000, "+2800", "", 2800},
      {0, 6000, "6000.0000001", "6000.0000001 is not in range 0.000000..=6000.000000"},
      {0, 6000, "7e3", "7000 is not in range 0.000000..=6000.000000"},
      {0, 6000, "-1", "-1 is not in range 0.000000..=6000.000000"},
      {0.001, 2, "0.001", "", 0.001},
      {0.001, 2, "2", "", 2},
      {0.001, 2, "0", "0 is not in range 0.001000..=2.000000"},
      {0.00001, 0.1, "0.000009", "0.000009 is not in range 0.000010..=0.100000"},
      {-100, 100, "-100", "", -100},
      {-100, 100, "-100.5", "-100.5 is not in range -100.000000..=100.000000"},
      {0, 100, "nan", "NaN is not in range 0.000000..=100.000000"},
      {0, 100, "NaN", "NaN is not in range 0.000000..=100.000000"},
      {0, 100, "inf", "inf is not in range 0.000000..=100.000000"},
      {0, 100, "-Infinity", "-inf is not in range 0.000000..=100.000000"},
      {0, 100, "1e400", "inf is not in range 0.000000..=100.000000"},
      {0, 100, "1e-400", "", 0},
      {0, 6000, "abc", "'abc' is not a valid number"},
      {0, 6000, " 2800", "' 2800' is not a valid number"},
      {0, 6000, "2800 ", "'2800 ' is not a valid number"},
      {0, 6000, "", "'' is not a valid number"},
      {0, 6000, "0x10", "'0x10' is not a valid number"},
      {0, 6000, "1e", "'1e' is not a valid number"},
      {0, 6000, ".", "'.' is not a valid number"},
      {0, 6000, "nan(1)", "'nan(1)' is not a valid number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    auto result = F64RangeParser(c.min, c.max).parse(c.raw);
    if (c.expected_error.empty()) {
      // The ASSERT ends the row before *result is read from a failed parse; the streamed message
      // shows why it was refused.
      ASSERT_TRUE(result.ok()) << result.error().message;
      EXPECT_EQ(*result, c.expected_value);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().kind, ValueError::Kind::Validation);
      EXPECT_EQ(result.error().message, c.expected_error);
    }
  }
}

TEST(F64RangeParser, InvalidUtf8IsItsOwnRefusal) {
  // A lone 0xff byte never occurs in UTF-8, so the error kind is InvalidUtf8 rather than
  // Validation.
  auto result = F64RangeParser(0, 1).parse("\xff");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, ValueError::Kind::InvalidUtf8);
}

TEST(F64RangeParser, ValueParserCarriesTheBounds) {
  // The wrapped parser's result holds a variant, so the double is taken out with std::get; the
  // refusal text shows the bounds went along.
  args::ValueParser parser = F64RangeParser(0.001, 2).value_parser();
  auto accepted = parser.parse("0.5");
  ASSERT_TRUE(accepted.ok());
  EXPECT_EQ(std::get<double>(*accepted), 0.5);
  auto refused = parser.parse("2.01");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "2.01 is not in range 0.001000..=2.000000");
}

}  // namespace
}  // namespace orvane::cli
