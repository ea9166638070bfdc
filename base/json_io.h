// The program's one JSON reader and writer. nlohmann::json (members in byte
// order of their names) and nlohmann::ordered_json (members in the order they
// were added) are the in-memory values; reading and writing are ours, so that
// every JSON text the program reads or writes follows the same rules:
//
// Reading (parse_json, parse_ordered_json, and parse_located in
// base/json_located.h):
//   - exactly one value, white space (space, tab, LF, CR) around it; a
//     byte-order mark or anything else after the value is refused;
//   - numbers: a literal without minus sign, fraction or exponent that fits is
//     an unsigned 64-bit integer, a negative one that fits a signed 64-bit
//     integer; every other literal ("-0", 1.0, 1e0, integers out of range) is a
//     double; a literal beyond the finite doubles is refused;
//   - arrays and objects nest at most 127 levels (kMaxNestingDepth);
//   - a repeated member name replaces the earlier member (parse_json,
//     parse_ordered_json); parse_located keeps every member in text order, so
//     that a record reader can refuse repeats itself;
//   - a refused text gives a ParseError: a description ("expected value",
//     "trailing comma", "recursion limit exceeded", ...), the line (from 1) and
//     the column (bytes from the start of that line up to and including the
//     byte at which the fault was found; 0 at the very start of a line).
//     message() is "<description> at line L column C".
//   The text must be UTF-8; find_invalid_utf8 checks that beforehand and gives
//   the place of the first bad byte with the column counted in characters.
//
// Writing (write_compact, write_pretty): never fails, never ends with a line
// feed (the caller adds one where wanted).
//   - compact is one line without blanks; pretty indents by two spaces and puts
//     ": " after a name; an empty array or object is [] or {}.
//   - integers are plain decimals; a double is written by format_json_number:
//     shortest round-trip digits, decimal with at least one digit after the
//     point when the power of ten of its first digit is -5..15 (0.0, 2800.0,
//     0.00001), else exponent form with a sign (1e-7, 1.5e+20); NaN and
//     infinities are null.
//   - strings escape " and \, \b \t \n \f \r, other bytes below 0x20 as \u00xx
//     (lower-case hex); everything else, non-ASCII included, is written as is.
//
// Example:
//   auto doc = json_io::parse_json(text);
//   if (!doc) return Err(doc.error().message());   // "expected value at line 1 column 1"
//   nlohmann::ordered_json out;
//   out["status"] = "ok";
//   out["drop_m"] = 0.5;
//   std::string line = json_io::write_compact(out) + "\n";  // {"status":"ok","drop_m":0.5}
//
// The JSON values are only declared here (<nlohmann/json_fwd.hpp>): a file
// that builds or reads them includes <nlohmann/json.hpp> itself, so that the
// large header is compiled only where a value is used.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"

namespace orvane::base::json_io {

// Arrays and objects nest at most this deep; opening one more level is refused.
inline constexpr int kMaxNestingDepth = 127;

// A place in a text: line from 1, column in bytes from the start of the line
// through the byte in question (0 before the first byte of a line).
struct TextPosition {
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const TextPosition&) const = default;
};

struct ParseError {
  std::string description;
  std::size_t line = 0;
  std::size_t column = 0;
  // "<description> at line L column C"; the description alone when line is 0.
  std::string message() const;
};

// The text as one JSON document, members in byte order, repeats replacing.
Result<nlohmann::json, ParseError> parse_json(std::string_view text);
// The same with members in text order (a repeat replaces the earlier value in
// the earlier member's place).
Result<nlohmann::ordered_json, ParseError> parse_ordered_json(std::string_view text);

// Writers (see above).
std::string write_compact(const nlohmann::json& value);
std::string write_compact(const nlohmann::ordered_json& value);
std::string write_pretty(const nlohmann::json& value);
std::string write_pretty(const nlohmann::ordered_json& value);

// One double as the writers write it ("null" when not finite).
std::string format_json_number(double value);
// One text as a JSON string literal, quotes included.
std::string quote_json_string(std::string_view text);
// The same two, appended to `out`, for writers that compose large documents
// directly instead of building the value first.
void append_json_number(std::string& out, double value);
void append_json_string(std::string& out, std::string_view text);

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut off at the end). The first fault: its byte offset (the length
// of the longest valid prefix), its line (1 + line feeds before it) and its
// column (1 + characters between the last line feed before it and it).
struct Utf8Fault {
  std::size_t offset = 0;
  std::size_t line = 0;
  std::size_t column = 0;
};
std::optional<Utf8Fault> find_invalid_utf8(std::string_view bytes);

}  // namespace orvane::base::json_io
