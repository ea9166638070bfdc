/*
 * Exercises the JSON helpers end to end: parse errors with their line and column, how number
 * literals become unsigned, signed or floating values, the nesting limit, member order and
 * repeated keys, escapes, the located parse, number and string writing, and the UTF-8 checker.
 * Most tests read or write through the public functions and compare exact text, so changing any
 * output form breaks them. The random round-trip test is the one that ties the writer to the
 * reader.
 */
#include "base/json_io.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/json_located.h"

namespace orvane::base::json_io {
namespace {

// text is the input and message is the full error, meaning the description followed by " at line L
// column C".
struct RefusedCase {
  std::string text;
  std::string message;
};

TEST(JsonRead, RefusedTextsGiveDescriptionLineAndColumn) {
  const RefusedCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1, 2", "EOF while parsing a list at line 1 column 5"},
      {"{\"a\": 1", "EOF while parsing an object at line 1 column 7"},
      {"{\"a\": 1,", "EOF while parsing a value at line 1 column 8"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,\n}", "trailing comma at line 2 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"01", "invalid number at line 1 column 2"},
      {"-x", "invalid number at line 1 column 2"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"1e", "invalid number at line 1 column 2"},
      {"[1e400]", "number out of range at line 1 column 6"},
      {"\"\\q\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"\"\\uDC00\"", "invalid unicode code point at line 1 column 7"},
      {"\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"{\n  \"a\": [1,\n  x]}", "expected value at line 3 column 3"},
  };
  // ASSERT stops the case before error() is read on a result that parsed.
  for (const auto& c : cases) {
    auto result = parse_json(c.text);
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.error().message(), c.message) << c.text;
  }
}

TEST(JsonRead, NumbersTakeTheFormTheLiteralDecides) {
  // Literals without a fraction or exponent stay integers: non-negative ones are unsigned and
  // negative ones signed. Values just past the 64-bit range, such as 18446744073709551616, fall
  // back to floating point. "-0" is a float so its sign survives, and 1e-400 underflows to 0.0
  // instead of being refused like 1e400.
  auto doc = parse_json(
      "[1, -1, -0, 1.0, 1e0, 18446744073709551615, 18446744073709551616, -9223372036854775808,"
      " -9223372036854775809, 1e-400, 0.1]");
  ASSERT_TRUE(doc.ok()) << doc.error().message();
  const auto& a = *doc;
  EXPECT_TRUE(a[0].is_number_unsigned());
  EXPECT_TRUE(a[1].is_number_integer() && !a[1].is_number_unsigned());
  ASSERT_TRUE(a[2].is_number_float());
  EXPECT_TRUE(std::signbit(a[2].get<double>()));
  EXPECT_TRUE(a[3].is_number_float());
  EXPECT_TRUE(a[4].is_number_float());
  EXPECT_EQ(a[5].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(a[6].is_number_float());
  EXPECT_EQ(a[7].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(a[8].is_number_float());
  EXPECT_EQ(a[9].get<double>(), 0.0);
  EXPECT_EQ(a[10].get<double>(), 0.1);
}

TEST(JsonRead, NestingStopsAtTheHundredTwentyEighthLevel) {
  const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_TRUE(parse_json(nested(127)).ok());
  // 127 nested arrays still parse, but the 128th opening bracket is refused, and the error column
  // 128 is that bracket's position.
  auto refused = parse_json(nested(128));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().description, "recursion limit exceeded");
  EXPECT_EQ(refused.error().column, 128u);
  // Objects count as levels too; a deep text must not exhaust the stack.
  std::string objects;
  // 200000 unclosed objects: the depth limit must trip before the end of input, so the error is
  // the recursion one and not EOF.
  for (int i = 0; i < 200000; ++i) objects += "{\"a\":";
  EXPECT_EQ(parse_json(objects).error().description, "recursion limit exceeded");
}

TEST(JsonRead, MembersInByteOrderAndRepeatsReplace) {
  // parse_json writes keys in byte order, so "Alpha" comes before "a" because uppercase sorts
  // first, and the second "zeta" replaces the first. parse_ordered_json keeps first-seen order but
  // still takes the later value, 3.
  auto doc = parse_json("{\"zeta\": 1, \"Alpha\": 2, \"zeta\": 3, \"a\": 4}");
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(write_compact(*doc), "{\"Alpha\":2,\"a\":4,\"zeta\":3}");
  auto ordered = parse_ordered_json("{\"zeta\": 1, \"Alpha\": 2, \"zeta\": 3}");
  ASSERT_TRUE(ordered.ok());
  EXPECT_EQ(write_compact(*ordered), "{\"zeta\":3,\"Alpha\":2}");
}

TEST(JsonRead, StringsDecodeEscapesAndKeepUtf8) {
  // The first string covers every single-character escape. The second joins a surrogate pair into
  // one four-byte UTF-8 character. The third passes raw UTF-8 through unchanged.
  auto doc = parse_json("[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\", \"\\u00e9\\uD83D\\uDE00\", \"caf\xC3\xA9\"]");
  ASSERT_TRUE(doc.ok()) << doc.error().message();
  EXPECT_EQ((*doc)[0].get<std::string>(), "\"\\/\b\f\n\r\t");
  EXPECT_EQ((*doc)[1].get<std::string>(), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ((*doc)[2].get<std::string>(), "caf\xC3\xA9");
  // Bad UTF-8 inside a string is refused rather than passed on.
  EXPECT_FALSE(parse_json("\"\xFF\"").ok());
}

TEST(JsonRead, LocatedDocumentKeepsPlacesAndRepeats) {
  // parse_located keeps both members named "a", where parse_json would merge them. Positions are
  // 1-based and mark characters inclusively: the first name ends at its closing quote {2,5}, and
  // "12" runs from {2,8} to {2,9}.
  auto doc = parse_located("{\n  \"a\": 12,\n  \"a\": [true]\n}");
  ASSERT_TRUE(doc.ok()) << doc.error().message();
  ASSERT_TRUE(doc->is_object());
  ASSERT_EQ(doc->members.size(), 2u);
  EXPECT_EQ(doc->members[0].name, "a");
  EXPECT_EQ(doc->members[0].name_end, (TextPosition{2, 5}));
  EXPECT_EQ(doc->members[0].value.start, (TextPosition{2, 8}));
  EXPECT_EQ(doc->members[0].value.end, (TextPosition{2, 9}));
  EXPECT_EQ(doc->members[0].value.scalar, 12);
  const auto& array = doc->members[1].value;
  ASSERT_TRUE(array.is_array());
  EXPECT_EQ(array.elements.at(0).scalar, true);
  EXPECT_EQ(array.end, (TextPosition{3, 13}));
  EXPECT_EQ(doc->end, (TextPosition{4, 1}));
}

TEST(JsonWrite, NumbersAreShortestWithTheExponentRule) {
  // Output is the shortest text that reads back, and a whole number keeps ".0". The exponent form
  // is used below 1e-5 and from 1e16 up, so 0.00001 and 1e15 print in full while 9.9e-6 and 1e16
  // do not. Positive exponents carry "+", and non-finite values become null.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0"},         {-0.0, "-0.0"},     {10.0, "10.0"},      {2800.0, "2800.0"},
      {0.00001, "0.00001"}, {1e-7, "1e-7"},     {9.9e-6, "9.9e-6"},  {1.5e20, "1.5e+20"},
      {1e16, "1e+16"},      {1e15, "1000000000000000.0"},            {0.1, "0.1"},
      {-273.15, "-273.15"}, {1.0 / 3.0, "0.3333333333333333"},       {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_json_number(value), text) << value;
  // Integer nodes print without ".0", including the unsigned 64-bit maximum.
  EXPECT_EQ(write_compact(nlohmann::json::array({1, -3, 2.5, std::uint64_t{18446744073709551615u}})),
            "[1,-3,2.5,18446744073709551615]");
}

TEST(JsonWrite, WrittenDoublesReadBackExactly) {
  // A fixed seed makes the 20000 bit patterns identical on every run, so a failure can be
  // reproduced.
  std::mt19937_64 gen(42);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t b = bits(gen);
    double d;
    static_assert(sizeof d == sizeof b);
    std::memcpy(&d, &b, sizeof d);
    // Infinities and NaNs are skipped because they are written as null, which cannot read back as
    // a double.
    if (!std::isfinite(d)) continue;
    const std::string text = format_json_number(d);
    auto back = parse_json(text);
    ASSERT_TRUE(back.ok()) << text;
    // The float check makes sure the ".0" or exponent keeps a whole value such as 2800.0 from
    // reading back as an integer.
    ASSERT_TRUE(back->is_number_float()) << text;
    ASSERT_EQ(back->get<double>(), d) << text;
  }
}

TEST(JsonWrite, StringsEscapeQuotesBackslashesAndControls) {
  EXPECT_EQ(quote_json_string(std::string("a\"b\\c\b\t\n\f\r\x01\x1f\x7f\xC3\xA9", 15)),
            "\"a\\\"b\\\\c\\b\\t\\n\\f\\r\\u0001\\u001f\x7f\xC3\xA9\"");
}

TEST(JsonWrite, PrettyIndentsByTwoWithoutFinalLineFeed) {
  // ordered_json keeps assignment order, so the expected text follows the order of the lines
  // below. Empty arrays and objects stay on one line as [] and {}, and the pretty text has no
  // final line feed.
  nlohmann::ordered_json doc;
  doc["name"] = "p1";
  doc["velocity"] = 2800.0;
  doc["twist_rate"] = nullptr;
  doc["empty"] = nlohmann::ordered_json::array();
  doc["segments"] = nlohmann::ordered_json::array({{{"bc", 0.5}, {"velocity_mps", 800}}});
  doc["obj"] = nlohmann::ordered_json::object();
  EXPECT_EQ(write_pretty(doc),
            "{\n"
            "  \"name\": \"p1\",\n"
            "  \"velocity\": 2800.0,\n"
            "  \"twist_rate\": null,\n"
            "  \"empty\": [],\n"
            "  \"segments\": [\n"
            "    {\n"
            "      \"bc\": 0.5,\n"
            "      \"velocity_mps\": 800\n"
            "    }\n"
            "  ],\n"
            "  \"obj\": {}\n"
            "}");
  EXPECT_EQ(write_compact(doc),
            "{\"name\":\"p1\",\"velocity\":2800.0,\"twist_rate\":null,\"empty\":[],"
            "\"segments\":[{\"bc\":0.5,\"velocity_mps\":800}],\"obj\":{}}");
}

// offset is the byte index of the first bad byte, but column counts characters: "\xC3\xA9\xFF"
// gives offset 2 and column 2. A line feed starts a new line and a carriage return does not. A
// cut-off sequence is reported at its lead byte.
TEST(Utf8Check, FirstBadByteWithLineAndCharacterColumn) {
  struct Case {
    std::string bytes;
    std::size_t offset, line, column;
  };
  const Case cases[] = {
      {"\xFF", 0, 1, 1},
      {"ab\ncd\xFF", 5, 2, 3},
      {"\xC3\xA9\xFF", 2, 1, 2},
      {"a\rb\xFF", 3, 1, 4},
      {"ok\xE2\x82", 2, 1, 3},          // cut off at the end
      {"\xC0\xAF", 0, 1, 1},            // overlong
      {"x\xED\xA0\x80", 1, 1, 2},       // surrogate
      {"\xF4\x90\x80\x80", 0, 1, 1},    // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    auto fault = find_invalid_utf8(c.bytes);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->offset, c.offset);
    EXPECT_EQ(fault->line, c.line);
    EXPECT_EQ(fault->column, c.column);
  }
  // Empty input and well-formed multi-byte text both give nullopt.
  EXPECT_FALSE(find_invalid_utf8("").has_value());
  EXPECT_FALSE(find_invalid_utf8("h\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBF").has_value());
}

}  // namespace
}  // namespace orvane::base::json_io
