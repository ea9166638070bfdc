#include "cli/number_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orvane::cli {
namespace {

struct RangeCase {
  double min, max;
  std::string raw;
  std::string expected_error;  // empty: accepted
  double expected_value = 0;
};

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
      {0, 6000, "--5", "'--5' is not a valid number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    auto result = F64RangeParser(c.min, c.max).parse(c.raw);
    if (c.expected_error.empty()) {
      ASSERT_TRUE(result.ok()) << result.error().message;
      EXPECT_EQ(*result, c.expected_value);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_FALSE(result.error().invalid_utf8);
      EXPECT_EQ(result.error().message, c.expected_error);
    }
  }
}

TEST(F64RangeParser, InvalidUtf8IsItsOwnRejection) {
  auto result = F64RangeParser(0, 1).parse("\xff");
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().invalid_utf8);
}

TEST(NumberSyntax, AcceptsTheDecimalFormsOnly) {
  EXPECT_EQ(read_f64("1."), 1.0);
  EXPECT_EQ(read_f64(".5"), 0.5);
  EXPECT_EQ(read_f64("-2.5E-1"), -0.25);
  EXPECT_EQ(read_f64("1e+2"), 100.0);
  EXPECT_TRUE(std::isinf(*read_f64("INFINITY")));
  EXPECT_TRUE(std::isnan(*read_f64("-nAn")));
  for (const char* bad : {"", "+", "-", "e5", "1e+", "1.2.3", "1_000", "inff", "in", "1,5", "0b1", "١"}) {
    EXPECT_FALSE(read_f64(bad).has_value()) << bad;
  }
  EXPECT_EQ(read_f32("1.5"), 1.5f);
  EXPECT_TRUE(std::isinf(*read_f32("1e39")));
}

TEST(PlainParsers, ReasonsForRejections) {
  EXPECT_EQ(parse_plain_f64("").error().message, "cannot parse float from empty string");
  EXPECT_EQ(parse_plain_f64("big").error().message, "invalid float literal");
  EXPECT_TRUE(std::isnan(*parse_plain_f64("nan")));
  EXPECT_EQ(*parse_plain_f64("-1"), -1.0);
  EXPECT_EQ(*parse_plain_f32("1.5"), 1.5f);
  EXPECT_EQ(parse_plain_f32("big").error().message, "invalid float literal");
}

TEST(WholeNumber, DigitsWithOptionalPlus) {
  EXPECT_EQ(*parse_whole_number("0"), 0u);
  EXPECT_EQ(*parse_whole_number("+5"), 5u);
  EXPECT_EQ(*parse_whole_number("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parse_whole_number("18446744073709551616").error().message, "number too large to fit in target type");
  EXPECT_EQ(parse_whole_number("").error().message, "cannot parse integer from empty string");
  for (const char* bad : {"-5", "1.5", "+", " 1", "1e3", "++1"}) {
    EXPECT_EQ(parse_whole_number(bad).error().message, "invalid digit found in string") << bad;
  }
}

TEST(Utf8, ValidityCheck) {
  EXPECT_TRUE(is_valid_utf8("plain"));
  EXPECT_TRUE(is_valid_utf8("1/60° — ⁻¹ 𝄞"));
  EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("\xe2\x82"));          // truncated
  EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
}

}  // namespace
}  // namespace orvane::cli
