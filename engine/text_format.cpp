/*
 * Number and text formatting for the program's output. shortest_digits splits a double into its
 * shortest round-trip digits and a decimal-point position, which format_number lays out in plain
 * positional notation with no exponent. format_fixed and format_fixed_signed round to a set number
 * of decimals through printf. The padding helpers measure width in UTF-8 code points, and
 * debug_quote builds a double-quoted, escaped form of a string. Non-finite values print as NaN,
 * inf or -inf.
 */
#include "engine/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace orvane {
namespace {

std::string non_finite_text(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-inf" : "inf";
}

}  // namespace

ShortestDigits shortest_digits(double value) {
  ShortestDigits out;
  // signbit keeps the sign of -0.0, which therefore reaches format_number as negative and prints
  // as -0.
  out.negative = std::signbit(value);
  if (value == 0.0) {
    out.digits = "0";
    out.decimal_point = 1;
    return out;
  }
  // std::to_chars in scientific form gives the shortest round-trip digits as
  // "d.ddde±XX"; lay them out ourselves.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                 std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  // 1234.5 comes out as "1.2345e+03": the digits become 12345, the exponent is 3 and decimal_point
  // is 4, meaning four digits before the point.
  std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  for (char c : mantissa)
    if (c != '.') out.digits.push_back(c);
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  out.decimal_point = exponent + 1;
  return out;
}

std::string format_number(double value) {
  if (!std::isfinite(value)) return non_finite_text(value);
  ShortestDigits d = shortest_digits(value);
  std::string out;
  if (d.negative) out.push_back('-');
  const int n = static_cast<int>(d.digits.size());
  if (d.digits == "0") {
    out.push_back('0');
  } else if (d.decimal_point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.decimal_point), '0');
    out += d.digits;
  } else if (d.decimal_point >= n) {
    out += d.digits;
    out.append(static_cast<std::size_t>(d.decimal_point - n), '0');
  } else {
    out.append(d.digits, 0, static_cast<std::size_t>(d.decimal_point));
    out.push_back('.');
    out.append(d.digits, static_cast<std::size_t>(d.decimal_point), std::string::npos);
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
  // Zero, positive values and inf gain a '+'; a negative value that rounds to -0.00 keeps its '-'.
  if (text[0] != '-') text.insert(text.begin(), '+');
  return text;
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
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
  // Odd slack puts the extra space on the right; text of 3 in width 6 gets 1 space left and 2
  // right.
  std::size_t left = (width - n) / 2;
  std::string out(left, ' ');
  out += text;
  out.append(width - n - left, ' ');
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
    if (c < 0x20 || c == 0x7F) {
      hex_escape(c);
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // C1 control characters U+0080..U+009F.
      hex_escape(static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace orvane
