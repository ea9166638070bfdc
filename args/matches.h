// The result of a successful parse, one level per command on the chosen path.
//
// Each level holds, per argument id that received a value, the typed values
// in command-line order, the raw words, their positions among the process
// arguments, and where they came from (typed or default). Switches that were
// not given hold false from the default. A global argument's value is present
// at every level that accepts it. The chosen sub-command, if any, is the next
// level.
//
//   const Matches& m = *parsed;
//   auto units = m.get_one<Choice>("units");      // Result<optional<Choice>>
//   if (const Matches* sub = m.subcommand()) ... m.subcommand_name() ...
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args/value.h"
#include "base/result.h"

namespace orvane::args {

enum class ValueSource { Default, CommandLine };

struct ArgValues {
  std::string id;
  ValueSource source = ValueSource::Default;
  std::vector<Value> values;
  std::vector<std::string> raw;      // the words as typed, or the default text
  std::vector<std::size_t> indices;  // positions among the arguments (0 = first after the program); empty for defaults
};

class Matches {
 public:
  Matches() = default;
  Matches(const Matches& other);
  Matches& operator=(const Matches& other);
  Matches(Matches&&) noexcept = default;
  Matches& operator=(Matches&&) noexcept = default;

  // The values of an id, or null when it holds none.
  const ArgValues* find(std::string_view id) const;
  // Holds a value, typed or from a default.
  bool contains(std::string_view id) const { return find(id) != nullptr; }
  // Typed on the command line.
  bool is_present(std::string_view id) const;
  std::optional<ValueSource> value_source(std::string_view id) const;
  // Number of values typed (0 for defaults and absent ids).
  std::size_t occurrences(std::string_view id) const;

  // The first value of `id` as T; nothing when the id holds no value; an
  // error when the value has another type (a defect of the grammar).
  template <class T>
  base::Result<std::optional<T>> get_one(std::string_view id) const;
  // Every value of `id` as T, in command-line order; empty when none.
  template <class T>
  base::Result<std::vector<T>> get_many(std::string_view id) const;
  // Moves the values of `id` out; a later find gives null.
  std::optional<ArgValues> take(std::string_view id);

  const std::string& subcommand_name() const { return subcommand_name_; }
  const Matches* subcommand() const { return subcommand_.get(); }
  // Moves the sub-command out: its name and level; nothing when none.
  std::optional<std::pair<std::string, Matches>> take_subcommand();

  const std::vector<ArgValues>& all() const { return args_; }

  // Building (used by the parser).
  ArgValues& entry(std::string_view id);
  void set_subcommand(std::string name, Matches sub);

 private:
  std::vector<ArgValues> args_;
  std::string subcommand_name_;
  std::unique_ptr<Matches> subcommand_;
};

std::string type_mismatch_message(std::string_view id);

template <class T>
base::Result<std::optional<T>> Matches::get_one(std::string_view id) const {
  const ArgValues* v = find(id);
  if (v == nullptr || v->values.empty()) return std::optional<T>{};
  const T* typed = std::get_if<T>(&v->values.front());
  if (typed == nullptr) return base::Err(type_mismatch_message(id));
  return std::optional<T>{*typed};
}

template <class T>
base::Result<std::vector<T>> Matches::get_many(std::string_view id) const {
  std::vector<T> out;
  const ArgValues* v = find(id);
  if (v == nullptr) return out;
  out.reserve(v->values.size());
  for (const Value& value : v->values) {
    const T* typed = std::get_if<T>(&value);
    if (typed == nullptr) return base::Err(type_mismatch_message(id));
    out.push_back(*typed);
  }
  return out;
}

}  // namespace orvane::args
