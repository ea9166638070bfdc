/*
 * Pins the wording used when a JSON value has the wrong type. invalid_type_message names the kind
 * that was found, showing booleans and numbers in backticks. found_value_text renders a value
 * under each FoundValueStyle choice of number and string form.
 */
#include "base/json_type_error.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/json_io.h"

namespace orvane::base::json_io {
namespace {

using Number = FoundValueStyle::Number;
using Text = FoundValueStyle::Text;

TEST(JsonTypeError, NamesEveryKindOfValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      {"-0", "floating point `-0.0`"},
      {"[1]", "sequence"},
      {"{\"a\": 1}", "map"},
  };
  for (const auto& [text, found] : cases) {
    const auto value = parse_json(text);
    ASSERT_TRUE(value) << text;
    // "-0" parses as a float, so it is named floating point `-0.0` and not integer.
    EXPECT_EQ(invalid_type_message(*value, "f64"), std::string("invalid type: ") + found + ", expected f64");
  }
}

TEST(JsonTypeError, EachStyleKeepsItsNumbersAndQuotes) {
  const nlohmann::json whole_float = 2800.0;
  const nlohmann::json tiny_float = 1e-7;
  // A quote, a backslash, a line feed and a unit separator.
  const nlohmann::json text = std::string("a\"b\\c\nd\x1f");
  struct Case {
    FoundValueStyle style;
    const char* whole;
    const char* tiny;
    const char* text;
  };
  const Case cases[] = {
      {{}, "floating point `2800.0`", "floating point `1e-7`", "string \"a\\\"b\\\\c\nd\x1f\""},
      {{.text = Text::Debug}, "floating point `2800.0`", "floating point `1e-7`",
       "string \"a\\\"b\\\\c\\nd\\u{1f}\""},
      {{.number = Number::Plain, .text = Text::JsonLiteral}, "floating point `2800`",
       "floating point `0.0000001`", "string \"a\\\"b\\\\c\\nd\\u001f\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(found_value_text(whole_float, c.style), c.whole);
    EXPECT_EQ(found_value_text(tiny_float, c.style), c.tiny);
    EXPECT_EQ(found_value_text(text, c.style), c.text);
  }
}

}  // namespace
}  // namespace orvane::base::json_io
