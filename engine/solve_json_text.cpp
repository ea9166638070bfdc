/*
 * Reads one JSON document, checks and locates UTF-8 text, and writes JSON numbers and strings.
 * Before nlohmann parses the text, a byte scan rejects nesting deeper than kMaxNestingDepth. Parse
 * failures become a JsonReadFault whose line and byte column come from fault_at. valid_utf8_prefix
 * and utf8_position work on raw bytes, and the second counts columns in characters from 1, unlike
 * fault_at's bytes from 0. append_json_number and append_json_string are the leaf writers called
 * by the header's compact writer.
 */
#include "engine/solve_json_text.h"

#include <cmath>
#include <exception>

#include "engine/text_format.h"

namespace orvane::solve_json {
namespace {

constexpr int kMaxNestingDepth = 127;

// 1-based line and 0-based-at-line-start byte column of the byte count `upto`.
JsonReadFault fault_at(std::string description, std::string_view text, std::size_t upto) {
  // Clamping keeps a byte count past the end from reading outside the text.
  if (upto > text.size()) upto = text.size();
  JsonReadFault fault{std::move(description), 1, 0};
  for (std::size_t i = 0; i < upto; ++i) {
    if (text[i] == '\n') {
      ++fault.line;
      fault.column = 0;
    } else {
      ++fault.column;
    }
  }
  return fault;
}

}  // namespace

Result<nlohmann::json, JsonReadFault> read_json_document(std::string_view text) {
  // Depth first: nlohmann has no nesting limit of its own.
  int depth = 0;
  // Brackets inside strings are not counted; a backslash skips the byte after it, so an escaped
  // quote does not end the string.
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      // The fault counts the bytes up to and including the bracket that goes one level too deep.
      if (++depth > kMaxNestingDepth) return Err(fault_at("recursion limit exceeded", text, i + 1));
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    std::size_t at = e.byte == 0 ? 0 : e.byte;
    // Empty or all-white-space text is reported at its end as an EOF fault; any other parse error
    // is placed at the parser's byte offset.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
      return Err(fault_at("EOF while parsing a value", text, text.size()));
    return Err(fault_at("expected value", text, at));
  } catch (const std::exception&) {
    return Err(fault_at("expected value", text, 0));
  }
}

// The lead byte fixes the sequence length and the allowed range of the second byte. Every later
// byte must be 0x80 to 0xBF. For "a", 0xC3, 0xA9, 0xFF the result is 3: the two-byte character is
// accepted and 0xFF cannot start one.
std::size_t valid_utf8_prefix(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;        // no overlong forms
      else if (c == 0xED) hi = 0x9F;   // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;        // no overlong forms
      else if (c == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
    } else {
      // Continuation bytes without a lead, 0xC0, 0xC1 and 0xF5 to 0xFF stop the prefix here.
      return i;
    }
    // A sequence cut off by the end of the text stops the prefix before its lead byte.
    if (n - i < len) return i;
    if (s[i + 1] < lo || s[i + 1] > hi) return i;
    for (std::size_t k = 2; k < len; ++k)
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return i;
    i += len;
  }
  return n;
}

// Continuation bytes are skipped, so for "a" followed by a two-byte character, p 3 gives column 3.
TextPosition utf8_position(std::string_view text, std::size_t p) {
  TextPosition pos;
  if (p > text.size()) p = text.size();
  for (std::size_t i = 0; i < p; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++pos.line;
      pos.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++pos.column;  // count the first byte of each character only
    }
  }
  return pos;
}

void append_json_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The example "125" with decimal_point -2 gives "0.00125", and "25" with 3 gives "250.0".
  ShortestDigits d = shortest_digits(value);
  if (d.negative) out.push_back('-');
  const int exponent = d.decimal_point - 1;  // power of ten of the first digit
  const int n = static_cast<int>(d.digits.size());
  // Fixed notation is used only when the first digit's power of ten lies from -5 to 15; anything
  // else takes the exponent form.
  if (exponent >= -5 && exponent <= 15) {
    if (d.decimal_point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-d.decimal_point), '0');
      out += d.digits;
    } else if (d.decimal_point >= n) {
      out += d.digits;
      out.append(static_cast<std::size_t>(d.decimal_point - n), '0');
      // The trailing ".0" keeps an integral value in float form.
      out += ".0";
    } else {
      out.append(d.digits, 0, static_cast<std::size_t>(d.decimal_point));
      out.push_back('.');
      out.append(d.digits, static_cast<std::size_t>(d.decimal_point), std::string::npos);
    }
    return;
  }
  // Digits "15" with decimal_point 17 give "1.5e+16"; the exponent's sign is always written.
  out.push_back(d.digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(d.digits, 1, std::string::npos);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  out += std::to_string(exponent < 0 ? -exponent : exponent);
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0D: out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

}  // namespace orvane::solve_json
