// Values of command-line arguments and the parsers that produce them.
//
// Every argument that takes a value has one ValueParser. It turns the raw word
// (the bytes the operating system passed, not necessarily valid UTF-8) into a
// typed Value, or into a ValueError that the parser reports against the
// argument. The built-in parsers cover texts, paths, numbers, whole numbers,
// true/false and closed word sets (possible values); `custom` wraps any
// function, for example a number parser with bounds.
//
// A closed word set yields a Choice: the index of the matched value in
// declaration order, so an enumeration whose variants follow the same order
// converts with a static_cast. Hidden aliases select their value's index and
// are never shown in help, errors or completions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/decimal_reader.h"
#include "base/result.h"

namespace orvane::args {

// The index of the chosen possible value, in declaration order.
struct Choice {
  std::size_t index = 0;
  bool operator==(const Choice&) const = default;
};

// A parsed value. Texts and paths are both std::string.
using Value = std::variant<bool, double, float, std::uint64_t, std::string, Choice>;

// Why a raw word was refused.
struct ValueError {
  enum class Kind {
    // Reported as: invalid value 'RAW' for '--opt <OPT>': REASON
    Invalid,
    // Reported as: invalid value 'MESSAGE' for 'ID' (the message stands where
    // the value would stand, the argument is named by its id).
    Validation,
    // Reported as: invalid UTF-8 was detected
    InvalidUtf8,
  };
  Kind kind = Kind::Invalid;
  std::string message;

  static ValueError invalid(std::string reason) { return {Kind::Invalid, std::move(reason)}; }
  static ValueError validation(std::string message) { return {Kind::Validation, std::move(message)}; }
  static ValueError invalid_utf8() { return {Kind::InvalidUtf8, {}}; }
};

using ParseFn = std::function<base::Result<Value, ValueError>(std::string_view raw)>;

// What a shell should offer for a value that is not a closed word set.
enum class ValueHint { None, AnyPath, FilePath, DirPath };

// One word of a closed set: its name, an optional help text shown beside it,
// and hidden aliases that select it too.
class PossibleValue {
 public:
  PossibleValue(std::string name) : name_(std::move(name)) {}
  PossibleValue& help(std::string text) & { help_ = std::move(text); return *this; }
  PossibleValue&& help(std::string text) && { return std::move(help(std::move(text))); }
  PossibleValue& alias(std::string hidden) & { aliases_.push_back(std::move(hidden)); return *this; }
  PossibleValue&& alias(std::string hidden) && { return std::move(alias(std::move(hidden))); }

  const std::string& name() const { return name_; }
  const std::string& get_help() const { return help_; }
  const std::vector<std::string>& aliases() const { return aliases_; }
  bool matches(std::string_view word) const;

 private:
  std::string name_;
  std::string help_;
  std::vector<std::string> aliases_;
};

class ValueParser {
 public:
  enum class Kind { Text, Path, F64, F32, U64, Bool, Choice, Custom };

  // Any valid UTF-8 text, the empty text included -> std::string.
  static ValueParser text();
  // Any non-empty word, valid UTF-8 or not -> std::string. Completes as a path.
  static ValueParser path(ValueHint hint = ValueHint::AnyPath);
  // Decimal floating-point syntax (see orvane::base::read_decimal) -> double / float.
  static ValueParser f64();
  static ValueParser f32();
  // Decimal digits with an optional leading '+', 0..2^64-1 -> std::uint64_t.
  static ValueParser u64();
  // Exactly "true" or "false" -> bool; other words are refused listing both.
  static ValueParser boolean();
  // One of the given words or their hidden aliases, exact and case-sensitive
  // -> Choice. Refused words, invalid UTF-8 included, are reported with the
  // names listed and a close name suggested.
  static ValueParser choice(std::vector<PossibleValue> values);
  // Any function. `hint` tells completion scripts what to offer.
  static ValueParser custom(ParseFn fn, ValueHint hint = ValueHint::None);

  base::Result<Value, ValueError> parse(std::string_view raw) const;

  Kind kind() const { return kind_; }
  ValueHint hint() const { return hint_; }
  // The closed word set of `choice` and `boolean`; empty otherwise.
  const std::vector<PossibleValue>& possible_values() const { return values_; }

 private:
  Kind kind_ = Kind::Text;
  ValueHint hint_ = ValueHint::None;
  std::vector<PossibleValue> values_;
  ParseFn fn_;
};

// Decimal digits with an optional leading '+', within 0..2^64-1.
std::optional<std::uint64_t> read_unsigned(std::string_view text);
bool is_valid_utf8(std::string_view text);

}  // namespace orvane::args
