#include "args/value.h"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>

#include "base/json_io.h"

namespace orvane::args {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Shared by the choice and boolean parsers: the index of the first value
// whose name or alias equals the word.
std::optional<std::size_t> match_value(const std::vector<PossibleValue>& values, std::string_view word) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i].matches(word)) return i;
  return std::nullopt;
}

}  // namespace

bool PossibleValue::matches(std::string_view word) const {
  if (word == name_) return true;
  for (const std::string& alias : aliases_)
    if (word == alias) return true;
  return false;
}

bool is_valid_utf8(std::string_view text) { return !base::json_io::find_invalid_utf8(text); }

std::optional<std::uint64_t> read_unsigned(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  if (body.empty()) return std::nullopt;
  for (char c : body)
    if (!is_digit(c)) return std::nullopt;
  std::uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec != std::errc() || ptr != body.data() + body.size()) return std::nullopt;
  return value;
}

ValueParser ValueParser::text() {
  ValueParser p;
  p.kind_ = Kind::Text;
  return p;
}

ValueParser ValueParser::path(ValueHint hint) {
  ValueParser p;
  p.kind_ = Kind::Path;
  p.hint_ = hint;
  return p;
}

ValueParser ValueParser::f64() {
  ValueParser p;
  p.kind_ = Kind::F64;
  return p;
}

ValueParser ValueParser::f32() {
  ValueParser p;
  p.kind_ = Kind::F32;
  return p;
}

ValueParser ValueParser::u64() {
  ValueParser p;
  p.kind_ = Kind::U64;
  return p;
}

ValueParser ValueParser::boolean() {
  ValueParser p;
  p.kind_ = Kind::Bool;
  p.values_ = {PossibleValue("true"), PossibleValue("false")};
  return p;
}

ValueParser ValueParser::choice(std::vector<PossibleValue> values) {
  ValueParser p;
  p.kind_ = Kind::Choice;
  p.values_ = std::move(values);
  return p;
}

ValueParser ValueParser::custom(ParseFn fn, ValueHint hint) {
  ValueParser p;
  p.kind_ = Kind::Custom;
  p.hint_ = hint;
  p.fn_ = std::move(fn);
  return p;
}

base::Result<Value, ValueError> ValueParser::parse(std::string_view raw) const {
  switch (kind_) {
    case Kind::Text:
      if (!is_valid_utf8(raw)) return base::Err(ValueError::invalid_utf8());
      return Value{std::string(raw)};
    case Kind::Path:
      if (raw.empty()) return base::Err(ValueError::invalid("a value is required but none was supplied"));
      return Value{std::string(raw)};
    case Kind::F64:
    case Kind::F32: {
      if (!is_valid_utf8(raw)) return base::Err(ValueError::invalid_utf8());
      if (raw.empty()) return base::Err(ValueError::invalid("cannot parse float from empty string"));
      std::optional<double> v = base::read_decimal(raw);
      if (!v) return base::Err(ValueError::invalid("invalid float literal"));
      if (kind_ == Kind::F64) return Value{*v};
      // Read again in single precision so that the value is the nearest
      // float to the decimal text, not a double rounded twice.
      std::string copy(raw);
      float f = std::isfinite(*v) ? std::strtof(copy.c_str(), nullptr) : static_cast<float>(*v);
      return Value{f};
    }
    case Kind::U64: {
      if (!is_valid_utf8(raw)) return base::Err(ValueError::invalid_utf8());
      if (raw.empty()) return base::Err(ValueError::invalid("cannot parse integer from empty string"));
      std::optional<std::uint64_t> v = read_unsigned(raw);
      if (v) return Value{*v};
      std::string_view body = raw.front() == '+' ? raw.substr(1) : raw;
      bool all_digits = !body.empty();
      for (char c : body) all_digits = all_digits && is_digit(c);
      return base::Err(ValueError::invalid(all_digits ? "number too large to fit in target type"
                                                : "invalid digit found in string"));
    }
    case Kind::Bool:
    case Kind::Choice: {
      // No name is invalid UTF-8, so such a word simply matches none and is
      // reported like any other unknown word, with the names listed.
      std::optional<std::size_t> index = match_value(values_, raw);
      // The parser reports an unmatched word with the list of names; the
      // reason text is not shown for closed sets.
      if (!index) return base::Err(ValueError::invalid({}));
      if (kind_ == Kind::Bool) return Value{*index == 0};
      return Value{Choice{*index}};
    }
    case Kind::Custom:
      return fn_(raw);
  }
  return base::Err(ValueError::invalid({}));
}

}  // namespace orvane::args
