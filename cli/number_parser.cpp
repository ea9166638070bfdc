#include "cli/number_parser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/text_format.h"

namespace orvane::cli {
namespace {

constexpr std::string_view kEmptyFloatReason = "cannot parse float from empty string";
constexpr std::string_view kInvalidFloatReason = "invalid float literal";
constexpr std::string_view kEmptyIntegerReason = "cannot parse integer from empty string";
constexpr std::string_view kInvalidDigitReason = "invalid digit found in string";
constexpr std::string_view kIntegerTooLargeReason = "number too large to fit in target type";
constexpr std::string_view kInvalidUtf8Reason = "invalid UTF-8";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i]) return false;
  }
  return true;
}

// The shape of a decimal literal after its sign, as far as the reader needs
// it: whether it is well formed and roughly how large it is.
struct DecimalShape {
  bool valid = false;
  bool all_zero_digits = true;
  // Decimal exponent of the first non-zero digit (value ~ 10^magnitude);
  // meaningful only when some digit is non-zero.
  long long magnitude = 0;
};

DecimalShape scan_decimal(std::string_view body) {
  DecimalShape shape;
  std::size_t i = 0;
  std::size_t digits = 0;
  long long integer_digits_after_first_nonzero = 0;
  long long leading_fraction_zeros = 0;
  bool seen_nonzero = false;
  while (i < body.size() && is_digit(body[i])) {
    if (body[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++integer_digits_after_first_nonzero;
    ++digits;
    ++i;
  }
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_digit(body[i])) {
      if (!seen_nonzero) {
        if (body[i] == '0') {
          ++leading_fraction_zeros;
        } else {
          seen_nonzero = true;
        }
      }
      ++digits;
      ++i;
    }
  }
  if (digits == 0) return shape;
  long long exponent = 0;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
      negative = body[i] == '-';
      ++i;
    }
    std::size_t exponent_digits = 0;
    while (i < body.size() && is_digit(body[i])) {
      // Saturate: anything this large is out of every floating-point range.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (body[i] - '0');
      ++exponent_digits;
      ++i;
    }
    if (exponent_digits == 0) return shape;
    if (negative) exponent = -exponent;
  }
  if (i != body.size()) return shape;
  shape.valid = true;
  shape.all_zero_digits = !seen_nonzero;
  shape.magnitude = integer_digits_after_first_nonzero > 0 ? integer_digits_after_first_nonzero - 1 + exponent
                                                            : -(leading_fraction_zeros + 1) + exponent;
  return shape;
}

template <class F>
std::optional<F> read_floating(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  F magnitude;
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
    magnitude = std::numeric_limits<F>::infinity();
  } else if (equals_ignoring_case(body, "nan")) {
    magnitude = std::numeric_limits<F>::quiet_NaN();
  } else {
    DecimalShape shape = scan_decimal(body);
    if (!shape.valid) return std::nullopt;
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), magnitude, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
      magnitude = shape.magnitude > 0 ? std::numeric_limits<F>::infinity() : F(0);
    } else if (error != std::errc() || end != body.data() + body.size()) {
      return std::nullopt;
    }
  }
  return negative ? -magnitude : magnitude;
}

template <class F>
Result<F, ValueRejection> parse_plain(std::string_view raw) {
  if (!is_valid_utf8(raw)) return Err(ValueRejection{true, std::string(kInvalidUtf8Reason)});
  if (raw.empty()) return Err(ValueRejection{false, std::string(kEmptyFloatReason)});
  std::optional<F> value = read_floating<F>(raw);
  if (!value) return Err(ValueRejection{false, std::string(kInvalidFloatReason)});
  return *value;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) second_min = 0xA0;  // no overlong forms
      if (lead == 0xED) second_max = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) second_min = 0x90;  // no overlong forms
      if (lead == 0xF4) second_max = 0x8F;  // nothing beyond U+10FFFF
    } else {
      return false;
    }
    if (n - i < length) return false;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if (second < second_min || second > second_max) return false;
    for (std::size_t k = 2; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

std::optional<double> read_f64(std::string_view text) { return read_floating<double>(text); }
std::optional<float> read_f32(std::string_view text) { return read_floating<float>(text); }

Result<double, ValueRejection> F64RangeParser::parse(std::string_view raw) const {
  if (!is_valid_utf8(raw)) return Err(ValueRejection{true, std::string(kInvalidUtf8Reason)});
  std::optional<double> value = read_f64(raw);
  if (!value) return Err(ValueRejection{false, "'" + std::string(raw) + "' is not a valid number"});
  if (std::isfinite(*value) && min_ <= *value && *value <= max_) return *value;
  return Err(ValueRejection{false, format_number(*value) + " is not in range " + format_fixed(min_, 6) +
                                       "..=" + format_fixed(max_, 6)});
}

Result<double, ValueRejection> parse_plain_f64(std::string_view raw) { return parse_plain<double>(raw); }
Result<float, ValueRejection> parse_plain_f32(std::string_view raw) { return parse_plain<float>(raw); }

Result<std::uint64_t, ValueRejection> parse_whole_number(std::string_view raw) {
  if (!is_valid_utf8(raw)) return Err(ValueRejection{true, std::string(kInvalidUtf8Reason)});
  std::string_view digits = raw;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (raw.empty()) return Err(ValueRejection{false, std::string(kEmptyIntegerReason)});
  if (digits.empty()) return Err(ValueRejection{false, std::string(kInvalidDigitReason)});
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!is_digit(c)) return Err(ValueRejection{false, std::string(kInvalidDigitReason)});
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return Err(ValueRejection{false, std::string(kIntegerTooLargeReason)});
    }
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace orvane::cli
