/*
 * Checks the text formatting helpers by calling each one and comparing its result with a fixed
 * expected string. The helpers covered are shortest and fixed-decimal number text, padding and
 * truncation counted in characters, concatenation, debug quoting, CSV quoting and the replacement
 * of control characters. The tests share no state and can run in any order. Because the expected
 * strings pin the exact output, any change to rounding, escaping or counting shows up here.
 */
#include "base/text_format.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace orvane::base {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// format_number must give the fewest digits that parse back to the same double, and it never uses
// an exponent. For example, 1e21 comes out as a 1 followed by twenty-one zeros. 0.1 + 0.2 keeps
// seventeen significant digits, because "0.3" would parse to a different double.
TEST(FormatNumber, ShortestRoundTripWithoutExponent) {
  struct Case { double value; const char* text; };
  const Case cases[] = {
      {0.0, "0"},           {-0.0, "-0"},          {1.0, "1"},
      {101325.0, "101325"}, {288.15, "288.15"},    {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},          {1e-7, "0.0000001"},
      {1e21, "1000000000000000000000"},            {1.5e300 / 1e290, "15000000000"},
      {-2.5, "-2.5"},       {123456.789, "123456.789"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.value;
  // The smallest positive subnormal double has a shortest digit of 5 at the 324th decimal place,
  // so the text is "0.", then 323 zeros, then 5.
  EXPECT_EQ(format_number(5e-324), "0." + std::string(323, '0') + "5");
  // The largest double has 309 integer digits, so without an exponent its text is 309 characters
  // with no decimal point.
  EXPECT_EQ(format_number(1.7976931348623157e308).size(), 309u);
}

TEST(FormatNumber, RoundTripsRandomishValues) {
  const double values[] = {3.141592653589793, 2800.0 * 0.3048, 1.0 / 3.0, 6.02214076e23,
                           1.602176634e-19, 853.44, 0.0254, 9.80665};
  // strtod on the text must give back the exact double, including products such as 2800.0 * 0.3048
  // whose decimal form is long.
  for (double v : values) EXPECT_EQ(std::strtod(format_number(v).c_str(), nullptr), v);
}

TEST(FormatNumber, NonFinite) {
  EXPECT_EQ(format_number(kNaN), "NaN");
  EXPECT_EQ(format_number(kInf), "inf");
  EXPECT_EQ(format_number(-kInf), "-inf");
  EXPECT_EQ(format_fixed(kNaN, 2), "NaN");
  EXPECT_EQ(format_fixed(-kInf, 1), "-inf");
  EXPECT_EQ(format_fixed_signed(kInf, 1), "+inf");
}

// format_fixed rounds the exact binary value and sends exact ties to the even digit: 2.5 gives 2,
// 3.5 gives 4, and 0.125 gives 0.12. A negative value that rounds to zero keeps its minus sign, as
// -0.04 becomes -0.0.
TEST(FormatFixed, RoundsExactBinaryValueTiesToEven) {
  struct Case { double value; int decimals; const char* text; };
  const Case cases[] = {
      {2.5, 0, "2"},      {3.5, 0, "4"},      {0.125, 2, "0.12"}, {0.375, 2, "0.38"},
      {1.005, 2, "1.00"},  // 1.005 is 1.00499999... in binary
      {-0.04, 1, "-0.0"}, {1234.5678, 1, "1234.6"}, {1e21, 1, "1000000000000000000000.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_fixed(c.value, c.decimals), c.text);
  EXPECT_EQ(format_fixed_signed(1.25, 1), "+1.2");
  EXPECT_EQ(format_fixed_signed(-1.25, 1), "-1.2");
}

// Widths count UTF-8 characters, not bytes: "°F" is three bytes but two characters, so padding it
// to 3 adds one space. pad_center puts the odd extra space on the right. A text already wider than
// the width is returned unchanged.
TEST(Padding, CountsCharactersNotBytes) {
  EXPECT_EQ(pad_left("ab", 5), "   ab");
  EXPECT_EQ(pad_right("ab", 5), "ab   ");
  EXPECT_EQ(pad_center("ab", 5), " ab  ");
  EXPECT_EQ(pad_left("abcdef", 3), "abcdef");
  EXPECT_EQ(pad_left("°F", 3), " °F");
  EXPECT_EQ(char_count("═══"), 3u);
}

TEST(Concat, JoinsThePiecesInOrder) {
  const std::string name = "UNITS";
  EXPECT_EQ(concat({"<", name, ">"}), "<UNITS>");
  EXPECT_EQ(concat({"", "°F", ""}), "°F");
  EXPECT_EQ(concat({}), "");
}

TEST(LeadingChars, CutsAtCharacterBoundaries) {
  EXPECT_EQ(leading_chars("abcdef", 3), "abc");
  EXPECT_EQ(leading_chars("°F°C", 3), "°F°");
  EXPECT_EQ(leading_chars("ab", 5), "ab");
  EXPECT_EQ(leading_chars("══", 0), "");
}

TEST(DebugQuote, EscapesQuotesBackslashesAndControls) {
  EXPECT_EQ(debug_quote("plain"), "\"plain\"");
  EXPECT_EQ(debug_quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(debug_quote("t\tr\rn\n"), "\"t\\tr\\rn\\n\"");
  EXPECT_EQ(debug_quote(std::string_view("\0x", 2)), "\"\\0x\"");
  EXPECT_EQ(debug_quote("\x1b[1m\x7f"), "\"\\u{1b}[1m\\u{7f}\"");
  EXPECT_EQ(debug_quote("caf\xc3\xa9 \xc2\x85"), "\"caf\xc3\xa9 \\u{85}\"");
}

// A field is quoted only when it contains a comma, a double quote, LF or CR. Inside the quotes,
// each double quote is doubled. Semicolons and the empty string stay bare.
TEST(CsvField, QuotesOnlyWhatWouldBreakTheRow) {
  EXPECT_EQ(csv_field("plain text; ok"), "plain text; ok");
  EXPECT_EQ(csv_field(""), "");
  EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
  EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csv_field("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(csv_field("cr\r"), "\"cr\r\"");
}

TEST(PrintableText, ReplacesControlAndBidirectionalControlsOnly) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(printable_text("plain caf\xc3\xa9 \xc2\xa0 \xe2\x80\x94"), "plain caf\xc3\xa9 \xc2\xa0 \xe2\x80\x94");
  EXPECT_EQ(printable_text(std::string_view("a\0b", 3)), "a" + replacement + "b");
  EXPECT_EQ(printable_text("\x1b[2J\t\n\r\x7f"), replacement + "[2J" + replacement + replacement + replacement + replacement);
  EXPECT_EQ(printable_text("\xc2\x80\xc2\x9b\xc2\x9f"), replacement + replacement + replacement);
  EXPECT_EQ(printable_text(""), "");
  // U+202A..U+202E and U+2066..U+2069 go, at both ends of each range; their
  // neighbours U+2029, U+202F, U+2065 and U+206A (and the marks U+200E,
  // U+200F) stay.
  EXPECT_EQ(printable_text("rifle \u202Eyxx\u202A\u202C\u2066\u2069."),
            "rifle " + replacement + "yxx" + replacement + replacement + replacement + replacement + ".");
  EXPECT_EQ(printable_text("\u2029\u202F\u2065\u206A\u200E\u200F"), "\u2029\u202F\u2065\u206A\u200E\u200F");
  EXPECT_EQ(printable_text("cut \xe2\x80"), "cut \xe2\x80") << "a truncated sequence is no control";
  // One character for one: a column padded before the replacement keeps
  // its width after it.
  const std::string hostile = "\x1b[2J\xc2\x9bX\u2067Y\a";
  EXPECT_EQ(char_count(printable_text(hostile)), char_count(hostile));
}

}  // namespace
}  // namespace orvane::base
