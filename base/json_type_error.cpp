/*
 * Names a JSON value for a reader's wrong-type message. found_value_text picks a fixed word for
 * each kind and, for a scalar, adds the value, writing a float and a string as the caller's
 * FoundValueStyle asks. invalid_type_message wraps that in the fixed sentence.
 */
#include "base/json_type_error.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/json_io.h"
#include "base/text_format.h"

namespace orvane::base::json_io {
namespace {

// Plain gives format_number's 2800 and 0.0000001, where the JSON literal form gives 2800.0 and
// 1e-7.
std::string number_text(double value, FoundValueStyle::Number form) {
  return form == FoundValueStyle::Number::Plain ? format_number(value) : format_json_number(value);
}

std::string quoted_text(const std::string& text, FoundValueStyle::Text form) {
  switch (form) {
    case FoundValueStyle::Text::Debug: return debug_quote(text);
    case FoundValueStyle::Text::JsonLiteral: return quote_json_string(text);
    case FoundValueStyle::Text::QuotesAndBackslashesEscaped: break;
  }
  // Only quotes and backslashes get a backslash, so the text a"b comes out as "a\"b"; control
  // bytes pass through unchanged.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

}  // namespace

std::string found_value_text(const nlohmann::json& value, FoundValueStyle style) {
  using Kind = nlohmann::json::value_t;
  switch (value.type()) {
    case Kind::null: return "null";
    case Kind::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    // Unsigned and signed integers are each read at their own width, so neither is cut to the
    // other's range.
    case Kind::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Kind::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Kind::number_float:
      return "floating point `" + number_text(value.get<double>(), style.number) + "`";
    case Kind::string: return "string " + quoted_text(value.get_ref<const std::string&>(), style.text);
    case Kind::array: return "sequence";
    default: return "map";  // an object: the readers make no other kind
  }
}

std::string invalid_type_message(const nlohmann::json& found, std::string_view expected,
                                 FoundValueStyle style) {
  return "invalid type: " + found_value_text(found, style) + ", expected " + std::string(expected);
}

}  // namespace orvane::base::json_io
