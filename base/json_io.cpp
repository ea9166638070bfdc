/*
 * Parses JSON text with a hand-written recursive-descent Parser and writes nlohmann values back
 * out as text. The Parser is a template over a builder: TreeBuilder gives plain json or
 * ordered_json, and LocatedBuilder gives a LocatedValue tree that records where each value and
 * member name sits, using positions from a LineIndex. A failed parse carries a Fault holding a
 * byte offset, and to_parse_error turns it into a line and column only once, at the end. Writing
 * recurses through write_value, which uses append_json_string and append_json_number.
 * find_invalid_utf8 uses the same UTF-8 check that string parsing does.
 */
#include "base/json_io.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/json_located.h"
#include "base/text_format.h"
#include "base/unicode_text.h"

namespace orvane::base::json_io {
namespace {

// Length of the valid UTF-8 sequence starting at `i`, or 0 when the bytes
// there are not one (overlong, surrogate, beyond U+10FFFF, cut off).
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  // Bytes are read as unsigned so that the comparisons with 0x80 and above hold whatever the
  // signedness of char.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  // lo and hi bound the second byte only; the lead bytes E0, ED, F0 and F4 narrow that range. For
  // example, E0 80 80 would encode a value below U+0800, and it fails here because lo is then
  // 0xA0.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  // C0 and C1 could only start overlong forms of ASCII. Continuation bytes (80 to BF) and F5 to FF
  // used as a lead byte fall through to the rejecting else.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // A sequence that the end of the text cuts off is rejected, not read past the end.
  if (i + length > s.size()) return 0;
  const unsigned char b1 = byte(i + 1);
  if (b1 < lo || b1 > hi) return 0;
  // The third and fourth bytes only need to be continuation bytes, because the second byte's range
  // already excluded the bad code points.
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// The position "through byte index-1": the line of `end` and the bytes from
// the start of that line up to `end`.
TextPosition position_before(std::string_view text, std::size_t end) {
  end = std::min(end, text.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return TextPosition{line, end - line_start};
}

// Line starts of a text, for many position look-ups.
class LineIndex {
 public:
  // starts_[0] is always 0, so upper_bound in through() always has a line start before the one it
  // returns.
  explicit LineIndex(std::string_view text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') starts_.push_back(i + 1);
    }
    size_ = text.size();
  }
  // Through byte `index` (the byte included).
  TextPosition through(std::size_t index) const {
    const std::size_t end = std::min(index + 1, size_);
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), end);
    const std::size_t line = static_cast<std::size_t>(it - starts_.begin());
    return TextPosition{line, end - *(it - 1)};
  }

 private:
  std::vector<std::size_t> starts_;
  std::size_t size_ = 0;
};

// Every description passed in the shown code is a string literal, and end is clamped to the text
// size by fault_here and fault_through.
struct Fault {
  const char* description;
  std::size_t end;  // the position is "through byte end-1"
};

// Builds nlohmann values (json or ordered_json); a repeated name replaces.
template <class Json>
struct TreeBuilder {
  using Value = Json;
  // Positions are ignored here. For ordered_json the scalar is converted from nlohmann::json.
  Value make_scalar(nlohmann::json&& v, std::size_t, std::size_t) {
    if constexpr (std::is_same_v<Json, nlohmann::json>) {
      return std::move(v);
    } else {
      return Json(v);
    }
  }
  Value begin_array(std::size_t) { return Json::array(); }
  Value begin_object(std::size_t) { return Json::object(); }
  void add_element(Value& array, Value&& element) { array.push_back(std::move(element)); }
  // operator[] overwrites an earlier member of the same name, so the last duplicate's value is
  // kept.
  void add_member(Value& object, std::string&& name, std::size_t, Value&& member) {
    object[std::move(name)] = std::move(member);
  }
  void close(Value&, std::size_t) {}
};

// Holds a reference to the LineIndex, which must outlive the builder. Containers keep an empty
// array or object in .scalar as a type marker, with their children in elements or members.
// Duplicate names are all kept in order, unlike TreeBuilder.
struct LocatedBuilder {
  using Value = LocatedValue;
  const LineIndex& lines;
  Value make_scalar(nlohmann::json&& v, std::size_t first, std::size_t last) {
    LocatedValue out;
    out.scalar = std::move(v);
    out.start = lines.through(first);
    out.end = lines.through(last);
    return out;
  }
  Value begin_array(std::size_t first) {
    LocatedValue out;
    out.scalar = nlohmann::json::array();
    out.start = lines.through(first);
    return out;
  }
  Value begin_object(std::size_t first) {
    LocatedValue out;
    out.scalar = nlohmann::json::object();
    out.start = lines.through(first);
    return out;
  }
  void add_element(Value& array, Value&& element) { array.elements.push_back(std::move(element)); }
  void add_member(Value& object, std::string&& name, std::size_t name_last, Value&& member) {
    object.members.push_back(LocatedMember{std::move(name), lines.through(name_last), std::move(member)});
  }
  // begin_array and begin_object set only start; the end is filled in here from the closing
  // bracket's index.
  void close(Value& v, std::size_t last) { v.end = lines.through(last); }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decides whether a decimal literal that does not fit a double overflows
// (true) or underflows towards zero (false), from the power of ten of its
// first significant digit.
bool literal_overflows(std::string_view literal) {
  long long power = 0;
  bool seen_digit = false;
  bool after_point = false;
  std::size_t i = 0;
  if (i < literal.size() && literal[i] == '-') ++i;
  for (; i < literal.size() && literal[i] != 'e' && literal[i] != 'E'; ++i) {
    const char c = literal[i];
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (!seen_digit) {
      if (c == '0') {
        if (after_point) --power;
        continue;
      }
      seen_digit = true;
      if (after_point) --power;
      continue;
    }
    if (!after_point) ++power;
  }
  // power is now the power of ten of the first significant digit, before the
  // exponent; add the exponent, saturating.
  long long exponent = 0;
  if (i < literal.size()) {
    ++i;
    bool negative = false;
    if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) negative = literal[i++] == '-';
    for (; i < literal.size(); ++i) {
      // Accumulation stops once the exponent reaches 1e9, so very long exponents cannot overflow
      // long long. The sign of power plus exponent still decides the result, since power is
      // bounded by the literal's length.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (literal[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return power + exponent > 0;
}

template <class Builder>
class Parser {
 public:
  using Value = typename Builder::Value;

  // Only a view and a reference are stored, so the text and the builder must outlive the parse.
  Parser(std::string_view text, Builder& builder) : text_(text), builder_(builder) {}

  // The whole text must be exactly one value, with only blanks around it.
  Result<Value, Fault> run() {
    skip_blanks();
    auto value = parse_value(0);
    if (!value) return value;
    skip_blanks();
    if (pos_ < text_.size()) return fault_here("trailing characters");
    return value;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  // Callers check at_end() first; peek() itself does no bounds check.
  char peek() const { return text_[pos_]; }

  void skip_blanks() {
    while (!at_end()) {
      const char c = peek();
      // Only the four JSON whitespace bytes count as blanks. Other spaces or a byte order mark
      // cause a fault.
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  // A fault at the byte under the cursor (or at the end of the text).
  ErrValue<Fault> fault_here(const char* description) const {
    // The fault lies "through" the byte under the cursor. At the end of the text it clamps to the
    // text size, so the position is the end of the last line.
    return Err(Fault{description, std::min(pos_ + 1, text_.size())});
  }
  ErrValue<Fault> fault_through(const char* description, std::size_t last) const {
    return Err(Fault{description, std::min(last + 1, text_.size())});
  }

  Result<Value, Fault> parse_value(int depth) {
    if (at_end()) return fault_here("EOF while parsing a value");
    switch (peek()) {
      case '{':
        return parse_object(depth);
      case '[':
        return parse_array(depth);
      case '"': {
        const std::size_t first = pos_;
        auto s = parse_string();
        if (!s) return Err(s.error());
        // The span runs from the opening quote to the closing quote.
        return builder_.make_scalar(nlohmann::json(std::move(*s)), first, pos_ - 1);
      }
      case 't':
        return parse_ident("true", nlohmann::json(true));
      case 'f':
        return parse_ident("false", nlohmann::json(false));
      case 'n':
        return parse_ident("null", nlohmann::json(nullptr));
      default:
        // A leading '+' or '.' is not a number start here, so it gives "expected value".
        if (peek() == '-' || is_digit(peek())) return parse_number();
        return fault_here("expected value");
    }
  }

  // Compares byte by byte: "tru" at the end gives an EOF fault and "trux" faults at 'x'. "truex"
  // reads as true, and the 'x' then faults in the caller.
  Result<Value, Fault> parse_ident(std::string_view word, nlohmann::json value) {
    const std::size_t first = pos_;
    for (char expected : word) {
      if (at_end()) return fault_here("EOF while parsing a value");
      if (peek() != expected) return fault_here("expected ident");
      ++pos_;
    }
    return builder_.make_scalar(std::move(value), first, pos_ - 1);
  }

  Result<Value, Fault> parse_number() {
    const std::size_t first = pos_;
    const bool negative = peek() == '-';
    if (negative) ++pos_;
    if (at_end()) return fault_here("invalid number");
    // A leading zero may not be followed by a digit, so "01" faults at the '1'.
    if (peek() == '0') {
      ++pos_;
      if (!at_end() && is_digit(peek())) return fault_here("invalid number");
    } else if (is_digit(peek())) {
      while (!at_end() && is_digit(peek())) ++pos_;
    } else {
      return fault_here("invalid number");
    }
    bool integral = true;
    if (!at_end() && peek() == '.') {
      integral = false;
      ++pos_;
      if (at_end() || !is_digit(peek())) return fault_here("invalid number");
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      integral = false;
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (at_end() || !is_digit(peek())) return fault_here("invalid number");
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    const std::string_view literal = text_.substr(first, pos_ - first);
    const std::size_t last = pos_ - 1;
    const char* begin = literal.data();
    const char* end = literal.data() + literal.size();
    // Integral literals become int64 when negative and uint64 otherwise, provided they fit. "-0"
    // goes to the double path so that its sign survives as -0.0. An integer too large for 64 bits,
    // such as 18446744073709551616, fails from_chars and falls through to a double.
    if (integral && literal != "-0") {
      if (negative) {
        std::int64_t v = 0;
        const auto r = std::from_chars(begin, end, v);
        if (r.ec == std::errc() && r.ptr == end) return builder_.make_scalar(nlohmann::json(v), first, last);
      } else {
        std::uint64_t v = 0;
        const auto r = std::from_chars(begin, end, v);
        if (r.ec == std::errc() && r.ptr == end) return builder_.make_scalar(nlohmann::json(v), first, last);
      }
    }
    double d = 0.0;
    const auto r = std::from_chars(begin, end, d);
    // On out-of-range input from_chars gives no usable value, so literal_overflows decides:
    // "1e400" is a fault, while "-1e-400" reads as -0.0.
    if (r.ec == std::errc::result_out_of_range) {
      if (literal_overflows(literal)) return fault_through("number out of range", last);
      d = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || !std::isfinite(d)) {
      return fault_through("number out of range", last);
    }
    return builder_.make_scalar(nlohmann::json(d), first, last);
  }

  // Reads a string literal at the cursor (which is on the opening quote);
  // leaves the cursor after the closing quote.
  Result<std::string, Fault> parse_string() {
    // The cursor starts on the opening quote.
    ++pos_;
    std::string out;
    while (true) {
      if (at_end()) return fault_here("EOF while parsing a string");
      const char c = peek();
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"') {
        ++pos_;
        return out;
      }
      // Raw bytes below 0x20 must be escaped inside strings; 0x7F is accepted as it stands.
      if (byte < 0x20) return fault_here("control character (\\u0000-\\u001F) found while parsing a string");
      if (c == '\\') {
        ++pos_;
        if (at_end()) return fault_here("EOF while parsing a string");
        const char e = peek();
        ++pos_;
        switch (e) {
          case '"': out.push_back('"'); break;
          case '\\': out.push_back('\\'); break;
          case '/': out.push_back('/'); break;
          case 'b': out.push_back('\b'); break;
          case 'f': out.push_back('\f'); break;
          case 'n': out.push_back('\n'); break;
          case 'r': out.push_back('\r'); break;
          case 't': out.push_back('\t'); break;
          case 'u': {
            auto cp = parse_unicode_escape();
            if (!cp) return Err(cp.error());
            base::append_utf8(out, *cp);
            break;
          }
          default:
            // Steps back so that the fault points at the unknown escape letter rather than after
            // it.
            --pos_;
            return fault_here("invalid escape");
        }
        continue;
      }
      if (byte < 0x80) {
        out.push_back(c);
        ++pos_;
        continue;
      }
      // Non-ASCII bytes are copied only as whole validated UTF-8 sequences, and an invalid one
      // faults at its first byte.
      const std::size_t length = utf8_sequence_length(text_, pos_);
      if (length == 0) return fault_here("invalid unicode code point");
      out.append(text_.substr(pos_, length));
      pos_ += length;
    }
  }

  // Four hex digits after "\u" (the cursor is on the first).
  Result<std::uint32_t, Fault> parse_hex4() {
    // With fewer than four bytes left, the cursor moves to the end so that the fault reports the
    // end of the text.
    if (text_.size() - pos_ < 4) {
      pos_ = text_.size();
      return fault_here("EOF while parsing a string");
    }
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const int h = hex_value(peek());
      // The fault points at the first non-hex digit, since the cursor has already passed the valid
      // ones.
      if (h < 0) return fault_here("invalid escape");
      v = v * 16 + static_cast<std::uint32_t>(h);
      ++pos_;
    }
    return v;
  }

  Result<std::uint32_t, Fault> parse_unicode_escape() {
    auto first = parse_hex4();
    if (!first) return first;
    const std::uint32_t high = *first;
    // A trailing surrogate with no leading one before it is rejected, with the fault through its
    // last hex digit.
    if (high >= 0xDC00 && high <= 0xDFFF) return fault_through("invalid unicode code point", pos_ - 1);
    if (high < 0xD800 || high > 0xDBFF) return high;
    // A leading surrogate must be followed by "\u" and a trailing one.
    if (at_end()) return fault_here("EOF while parsing a string");
    if (peek() != '\\') return fault_here("unexpected end of hex escape");
    ++pos_;
    if (at_end()) return fault_here("EOF while parsing a string");
    if (peek() != 'u') return fault_here("unexpected end of hex escape");
    ++pos_;
    auto second = parse_hex4();
    if (!second) return second;
    const std::uint32_t low = *second;
    if (low < 0xDC00 || low > 0xDFFF) return fault_through("lone leading surrogate in hex escape", pos_ - 1);
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
  }

  Result<Value, Fault> parse_array(int depth) {
    // The top-level value is at depth 0 and each container adds one. The limit is checked before
    // the bracket is consumed, so the fault points at that bracket.
    if (depth + 1 > kMaxNestingDepth) return fault_here("recursion limit exceeded");
    Value array = builder_.begin_array(pos_);
    ++pos_;
    skip_blanks();
    if (at_end()) return fault_here("EOF while parsing a list");
    if (peek() == ']') {
      // close() receives the bracket's own index, and only then does the cursor move past it.
      builder_.close(array, pos_++);
      return array;
    }
    while (true) {
      auto element = parse_value(depth + 1);
      if (!element) return element;
      builder_.add_element(array, std::move(*element));
      skip_blanks();
      if (at_end()) return fault_here("EOF while parsing a list");
      if (peek() == ']') {
        builder_.close(array, pos_++);
        return array;
      }
      if (peek() != ',') return fault_here("expected `,` or `]`");
      ++pos_;
      skip_blanks();
      if (at_end()) return fault_here("EOF while parsing a value");
      // A comma followed directly by ']' is rejected, so "[1,]" fails here.
      if (peek() == ']') return fault_here("trailing comma");
    }
  }

  Result<Value, Fault> parse_object(int depth) {
    if (depth + 1 > kMaxNestingDepth) return fault_here("recursion limit exceeded");
    Value object = builder_.begin_object(pos_);
    ++pos_;
    skip_blanks();
    if (at_end()) return fault_here("EOF while parsing an object");
    if (peek() == '}') {
      builder_.close(object, pos_++);
      return object;
    }
    while (true) {
      // The checks before each pass guarantee a byte under the cursor.
      if (peek() != '"') return fault_here("key must be a string");
      auto name = parse_string();
      if (!name) return Err(name.error());
      // name_last is the key's closing quote, which LocatedBuilder records as the member's
      // position.
      const std::size_t name_last = pos_ - 1;
      skip_blanks();
      if (at_end()) return fault_here("EOF while parsing an object");
      if (peek() != ':') return fault_here("expected `:`");
      ++pos_;
      skip_blanks();
      auto member = parse_value(depth + 1);
      if (!member) return member;
      builder_.add_member(object, std::move(*name), name_last, std::move(*member));
      skip_blanks();
      if (at_end()) return fault_here("EOF while parsing an object");
      if (peek() == '}') {
        builder_.close(object, pos_++);
        return object;
      }
      if (peek() != ',') return fault_here("expected `,` or `}`");
      ++pos_;
      skip_blanks();
      if (at_end()) return fault_here("EOF while parsing a value");
      if (peek() == '}') return fault_here("trailing comma");
    }
  }

  std::string_view text_;
  Builder& builder_;
  std::size_t pos_ = 0;
};

// Converting to line and column only here keeps the LineIndex out of the error path. The column
// counts bytes, as position_before does.
ParseError to_parse_error(std::string_view text, const Fault& fault) {
  const TextPosition at = position_before(text, fault.end);
  return ParseError{fault.description, at.line, at.column};
}

template <class Json>
Result<Json, ParseError> parse_tree(std::string_view text) {
  TreeBuilder<Json> builder;
  Parser<TreeBuilder<Json>> parser(text, builder);
  auto result = parser.run();
  if (!result) return Err(to_parse_error(text, result.error()));
  return std::move(*result);
}

}  // namespace

// ---- writing ----

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  // Runs of characters that need no escape (nearly all of them) are copied
  // whole.
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && c != '"' && c != '\\') continue;
    // Flushes the plain run before the escaped byte, then restarts the run after it.
    out.append(text, plain_from, i - plain_from);
    plain_from = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0x0F]);
    }
  }
  out.append(text, plain_from, text.size() - plain_from);
  out.push_back('"');
}

// Non-finite values are written as null. The digits are read with decimal_point as the number of
// digits before the point: 1234.5 gives digits "12345" and point 4, so the output is "1234.5";
// 0.001 gives "1" and point -2, so the output is "0.001".
void append_json_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  const ShortestDigits sd = shortest_digits(value);
  const std::string_view digits = sd.digits();
  const int point = sd.decimal_point;
  const int power = point - 1;  // power of ten of the first significant digit
  if (sd.negative) out.push_back('-');
  const auto count = static_cast<int>(digits.size());
  // Plain notation covers powers -5 to 15. Integral values get ".0", for example 100 gives
  // "100.0", so parse_number reads them back as doubles and not as integers.
  if (power >= -5 && power <= 15) {
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-point), '0');
      out += digits;
    } else if (point >= count) {
      out += digits;
      out.append(static_cast<std::size_t>(point - count), '0');
      out += ".0";
    } else {
      out.append(digits, 0, static_cast<std::size_t>(point));
      out.push_back('.');
      out.append(digits, static_cast<std::size_t>(point));
    }
    return;
  }
  // Exponent form: 1.5e-7 has digits "15" and point -6, giving "1.5e-7". A positive exponent gets
  // '+', so 1e20 is written "1e+20".
  out.push_back(digits[0]);
  if (count > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out.push_back(power < 0 ? '-' : '+');
  out += std::to_string(power < 0 ? -power : power);
}

namespace {

template <class Json>
void write_value(std::string& out, const Json& value, int indent_step, int level) {
  const auto newline_indent = [&](int lvl) {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(lvl * indent_step), ' ');
  };
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      out += "null";
      return;
    case nlohmann::json::value_t::boolean:
      out += value.template get<bool>() ? "true" : "false";
      return;
    // Integers are written exactly with to_string and never go through the double formatting.
    case nlohmann::json::value_t::number_integer:
      out += std::to_string(value.template get<std::int64_t>());
      return;
    case nlohmann::json::value_t::number_unsigned:
      out += std::to_string(value.template get<std::uint64_t>());
      return;
    case nlohmann::json::value_t::number_float:
      append_json_number(out, value.template get<double>());
      return;
    case nlohmann::json::value_t::string:
      append_json_string(out, value.template get_ref<const typename Json::string_t&>());
      return;
    case nlohmann::json::value_t::binary: {
      // Not produced by the program; written as an array of byte values.
      Json bytes = Json::array();
      for (auto b : value.get_binary()) bytes.push_back(static_cast<std::uint64_t>(b));
      write_value(out, bytes, indent_step, level);
      return;
    }
    case nlohmann::json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        if (indent_step > 0) newline_indent(level + 1);
        write_value(out, element, indent_step, level + 1);
      }
      if (indent_step > 0) newline_indent(level);
      out.push_back(']');
      return;
    }
    case nlohmann::json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        if (indent_step > 0) newline_indent(level + 1);
        append_json_string(out, it.key());
        out += indent_step > 0 ? ": " : ":";
        write_value(out, it.value(), indent_step, level + 1);
      }
      if (indent_step > 0) newline_indent(level);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

// A line of 0 means the error has no position, so only the description is shown.
std::string ParseError::message() const {
  if (line == 0) return description;
  return description + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

Result<nlohmann::json, ParseError> parse_json(std::string_view text) {
  return parse_tree<nlohmann::json>(text);
}

Result<nlohmann::ordered_json, ParseError> parse_ordered_json(std::string_view text) {
  return parse_tree<nlohmann::ordered_json>(text);
}

// The LineIndex and the builder are both locals here, so the reference the builder holds stays
// valid through the parse.
Result<LocatedValue, ParseError> parse_located(std::string_view text) {
  const LineIndex lines(text);
  LocatedBuilder builder{lines};
  Parser<LocatedBuilder> parser(text, builder);
  auto result = parser.run();
  if (!result) return Err(to_parse_error(text, result.error()));
  return std::move(*result);
}

std::string write_compact(const nlohmann::json& value) {
  std::string out;
  write_value(out, value, 0, 0);
  return out;
}
std::string write_compact(const nlohmann::ordered_json& value) {
  std::string out;
  write_value(out, value, 0, 0);
  return out;
}
// The pretty forms indent by two spaces for each level.
std::string write_pretty(const nlohmann::json& value) {
  std::string out;
  write_value(out, value, 2, 0);
  return out;
}
std::string write_pretty(const nlohmann::ordered_json& value) {
  std::string out;
  write_value(out, value, 2, 0);
  return out;
}

std::string format_json_number(double value) {
  std::string out;
  append_json_number(out, value);
  return out;
}

std::string quote_json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

std::optional<Utf8Fault> find_invalid_utf8(std::string_view bytes) {
  std::size_t line = 1;
  std::size_t column = 1;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = utf8_sequence_length(bytes, i);
    if (length == 0) return Utf8Fault{i, line, column};
    if (bytes[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
    i += length;
  }
  return std::nullopt;
}

}  // namespace orvane::base::json_io
