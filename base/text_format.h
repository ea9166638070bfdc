// Number and text formatting shared by every message, table and report.
//
// Numbers without a stated precision are written in the shortest decimal form
// that reads back to the same double, never in exponent notation, and a whole
// number without a decimal point ("101325", "288.15", "0.0000001").
// Fixed precision rounds the exact binary value with ties to even, like
// "{:.N}" ("2.5" with 0 decimals -> "2", 0.125 with 2 -> "0.12").
// Non-finite values are "NaN", "inf" and "-inf" everywhere.
// Widths count characters (UTF-8 code points), not bytes, and never cut.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orvane::base {

// The shortest round-trip digits of a finite double: value = 0.d1d2d3... ×
// 10^decimal_point, with digits() free of leading and trailing zeros (zero
// itself is "0" with decimal_point 1). The digits are held in place: numbers
// are written by the thousand and should not cost an allocation each.
struct ShortestDigits {
  bool negative = false;
  std::array<char, 17> digit_chars{};  // a double needs at most 17
  std::size_t digit_count = 0;
  int decimal_point = 0;
  std::string_view digits() const { return {digit_chars.data(), digit_count}; }
};
ShortestDigits shortest_digits(double value);

// "{}" of a double: shortest round-trip, no exponent.
std::string format_number(double value);
// "{:.N}" of a double.
std::string format_fixed(double value, int decimals);
// "{:+.N}" of a double: a '+' before non-negative finite values and +inf.
std::string format_fixed_signed(double value, int decimals);

// Number of characters (UTF-8 code points) of a text.
std::size_t char_count(std::string_view text);
// The first `max_chars` characters of a text, as char_count counts them
// (the whole text when it is shorter).
std::string_view leading_chars(std::string_view text, std::size_t max_chars);
// "{:>W}", "{:<W}", "{:^W}": pad with spaces to at least `width` characters.
std::string pad_left(std::string_view text, std::size_t width);    // right-aligned
std::string pad_right(std::string_view text, std::size_t width);   // left-aligned
std::string pad_center(std::string_view text, std::size_t width);  // extra space goes right

// The pieces one after another, in one allocation: concat({"<", name, ">"}).
// Also the way around a false warning: for "literal" + std::string(...),
// libstdc++ inserts the literal at the front of the temporary, and GCC 12 at
// -O3 reports an overlap there (-Wrestrict) that cannot happen; the places
// where it does build their text with concat instead.
std::string concat(std::initializer_list<std::string_view> pieces);

// The debug form of a text: in double quotes, with \" \\ \t \r \n \0 escaped
// and every other control character written as \u{hex}.
std::string debug_quote(std::string_view text);

// A CSV field as RFC 4180 writes it: unchanged unless it holds a comma, a
// double quote or a line break (CR or LF); then in double quotes, with each
// double quote doubled. For texts that come from outside the program.
std::string csv_field(std::string_view text);

// The characters a text from outside the program may not bring to a
// terminal: the control characters (C0, DEL and C1), which could move the
// cursor, clear the screen or start an escape sequence, and the
// bidirectional embedding, override and isolate controls (U+202A..U+202E,
// U+2066..U+2069), which could make a line read differently from what it
// holds. Each is shown as U+FFFD, one character for one, so a padded column
// keeps its width. Bytes that are not UTF-8 are no such character and stay.

// The length in bytes of the control character (C0, DEL or C1 U+0080..U+009F)
// that starts `text`, or 0 when it starts with none.
inline std::size_t control_character_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto c = static_cast<unsigned char>(text[0]);
  if (c < 0x20 || c == 0x7F) return 1;
  if (c == 0xC2 && text.size() > 1) {
    const auto next = static_cast<unsigned char>(text[1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

// The length in bytes of the character that starts `text` when it is one a
// terminal may not receive from outside (a control character or a
// bidirectional control), or 0.
inline std::size_t unprintable_length(std::string_view text) {
  if (const std::size_t length = control_character_length(text); length > 0) return length;
  if (text.size() < 3 || static_cast<unsigned char>(text[0]) != 0xE2) return 0;
  const auto second = static_cast<unsigned char>(text[1]);
  const auto third = static_cast<unsigned char>(text[2]);
  const bool embedding_or_override = second == 0x80 && third >= 0xAA && third <= 0xAE;
  const bool isolate = second == 0x81 && third >= 0xA6 && third <= 0xA9;
  return embedding_or_override || isolate ? 3 : 0;
}

inline constexpr std::string_view kReplacementCharacterUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// A text from outside the program held to one cell of a table or one field
// of a line: every character of unprintable_length becomes U+FFFD, the line
// feed and the tab included. Standard output and standard error apply the
// same rule to everything they print (base/std_streams.h) but keep line
// feeds and tabs, which in a cell would break the row or its width.
std::string printable_text(std::string_view text);

}  // namespace orvane::base
