/*
 * Formats numbers and text for messages, tables and CSV. shortest_digits splits a double into its
 * shortest round-trip digits and the place of the decimal point, which format_number lays out
 * without an exponent; format_fixed rounds to a set number of decimals instead. The text helpers
 * count and cut by UTF-8 characters, counting each byte that is not a continuation byte, and
 * replace or escape unprintable sequences.
 */
#include "base/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace orvane::base {
namespace {

// Both number formats use these words; NaN never has a sign.
std::string non_finite_text(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-inf" : "inf";
}

}  // namespace

ShortestDigits shortest_digits(double value) {
  ShortestDigits out;
  out.negative = std::signbit(value);
  // Zero is one digit 0 with the point after it; negative zero keeps its sign, so format_number
  // writes -0.
  if (value == 0.0) {
    out.digit_chars[0] = '0';
    out.digit_count = 1;
    out.decimal_point = 1;
    return out;
  }
  // std::to_chars in scientific form gives the shortest round-trip digits as
  // "d.ddde±XX"; lay them out ourselves.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                 std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (c != '.') out.digit_chars[out.digit_count++] = c;
  while (out.digit_count > 1 && out.digit_chars[out.digit_count - 1] == '0') --out.digit_count;
  // The exponent is "e", a sign and at least two digits.
  int exponent = 0;
  for (char c : text.substr(e + 2)) exponent = exponent * 10 + (c - '0');
  if (text[e + 1] == '-') exponent = -exponent;
  // Worked: 2800.0 gives 2.8e+03, digits 28, exponent 3, decimal_point 4; 1e-7 gives 1e-07, digit
  // 1, exponent -7, decimal_point -6.
  out.decimal_point = exponent + 1;
  return out;
}

std::string format_number(double value) {
  if (!std::isfinite(value)) return non_finite_text(value);
  const ShortestDigits sd = shortest_digits(value);
  const std::string_view digits = sd.digits();
  std::string out;
  if (sd.negative) out.push_back('-');
  const int n = static_cast<int>(digits.size());
  if (digits == "0") {
    out.push_back('0');
  } else if (sd.decimal_point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-sd.decimal_point), '0');
    out += digits;
  } else if (sd.decimal_point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(sd.decimal_point - n), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(sd.decimal_point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(sd.decimal_point), std::string::npos);
  }
  return out;
}

std::string format_fixed(double value, int decimals) {
  if (!std::isfinite(value)) return non_finite_text(value);
  if (decimals < 0) decimals = 0;
  // glibc's printf rounds the exact binary value, ties to even.
  int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string out(static_cast<std::size_t>(size), '\0');
  std::snprintf(out.data(), out.size() + 1, "%.*f", decimals, value);
  return out;
}

std::string format_fixed_signed(double value, int decimals) {
  std::string text = format_fixed(value, decimals);
  if (std::isnan(value)) return text;
  // A plus is added only where no minus leads, so 0.5 with one decimal gives +0.5, inf gives +inf,
  // and -0.04 rounded to -0.0 keeps its minus.
  if (text[0] != '-') text.insert(text.begin(), '+');
  return text;
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::string_view leading_chars(std::string_view text, std::size_t max_chars) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {
      // The cut falls before the lead byte of the first character past the limit, so continuation
      // bytes stay with their character: héllo with max 2 gives hé, three bytes.
      if (count == max_chars) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

std::string concat(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string out;
  out.reserve(size);
  for (std::string_view piece : pieces) out += piece;
  return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
  std::size_t n = char_count(text);
  std::string out;
  if (n < width) out.append(width - n, ' ');
  out += text;
  return out;
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::size_t n = char_count(text);
  std::string out(text);
  if (n < width) out.append(width - n, ' ');
  return out;
}

std::string pad_center(std::string_view text, std::size_t width) {
  std::size_t n = char_count(text);
  if (n >= width) return std::string(text);
  // An odd remainder puts the extra space on the right: ab in width 5 gets one space before it and
  // two after.
  std::size_t left = (width - n) / 2;
  std::string out(left, ' ');
  out += text;
  out.append(width - n - left, ' ');
  return out;
}

std::string printable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Each unprintable sequence, however many bytes long, becomes one replacement character; other
    // bytes are copied as they are.
    if (const std::size_t length = unprintable_length(text.substr(i)); length > 0) {
      out += kReplacementCharacterUtf8;
      i += length;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  auto hex_escape = [&out](unsigned code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%x}", code);
    out += buffer;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (const std::size_t length = control_character_length(text.substr(i)); length > 0) {
      // C1 control characters U+0080..U+009F are written by their code point.
      hex_escape(static_cast<unsigned char>(text[i + length - 1]));
      // The loop's own increment then steps past the last byte of the sequence.
      i += length - 1;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

std::string csv_field(std::string_view text) {
  // A field is quoted only when it holds a comma, quote, CR or LF. Inside the quotes each quote is
  // doubled, so a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace orvane::base
