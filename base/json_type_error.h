// The message of a JSON record reader that finds a value of the wrong kind:
// "invalid type: FOUND, expected EXPECTED". FOUND names the value found:
// "null"; "boolean `true`"; "integer `-3`"; "floating point `2.5`";
// "string" and the text in double quotes; "sequence" for an array; "map" for
// an object. EXPECTED is the caller's ("f64", "a string", "struct ...").
//
// Every record reader of the program builds the message here. Their texts
// differ in two details that callers and stored messages have long seen, so
// each reader keeps its own through a FoundValueStyle: how a floating-point
// value is written and how a string is quoted. The default style is the
// solve contract's. Where the reader reports a place (line and column), it
// appends that itself.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace orvane::base::json_io {

struct FoundValueStyle {
  // A floating-point value as the JSON writer writes it (2800.0, 1e-7), or
  // in the plain shortest form of every other message (2800, 0.0000001).
  enum class Number { JsonLiteral, Plain };
  // A string in double quotes with only quotes and backslashes escaped, in
  // its debug form (debug_quote: control characters escaped too), or as a
  // JSON string literal (quote_json_string).
  enum class Text { QuotesAndBackslashesEscaped, Debug, JsonLiteral };

  Number number = Number::JsonLiteral;
  Text text = Text::QuotesAndBackslashesEscaped;
};

// FOUND of the message: how the value is named.
std::string found_value_text(const nlohmann::json& value, FoundValueStyle style = {});

// "invalid type: FOUND, expected EXPECTED".
std::string invalid_type_message(const nlohmann::json& found, std::string_view expected,
                                 FoundValueStyle style = {});

}  // namespace orvane::base::json_io
