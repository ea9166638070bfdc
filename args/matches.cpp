/*
 * Implements the per-level parse result as a flat list of ArgValues searched linearly by id, plus
 * an owned child Matches for the chosen sub-command. The parser fills it through entry and
 * set_subcommand, and readers look values up through find and its wrappers. take and
 * take_subcommand move parts out and leave the id or sub-command absent.
 */
#include "args/matches.h"

namespace orvane::args {

// Deep-copies the whole sub-command chain, since the owning unique_ptr cannot be copied.
Matches::Matches(const Matches& other)
    : args_(other.args_),
      subcommand_name_(other.subcommand_name_),
      subcommand_(other.subcommand_ ? std::make_unique<Matches>(*other.subcommand_) : nullptr) {}

Matches& Matches::operator=(const Matches& other) {
  if (this != &other) {
    // The copy is made first and then moved in, so a copy that throws leaves *this unchanged.
    Matches copy(other);
    *this = std::move(copy);
  }
  return *this;
}

const ArgValues* Matches::find(std::string_view id) const {
  for (const ArgValues& a : args_)
    if (a.id == id) return &a;
  return nullptr;
}

bool Matches::is_present(std::string_view id) const {
  const ArgValues* a = find(id);
  return a != nullptr && a->source == ValueSource::CommandLine;
}

std::optional<ValueSource> Matches::value_source(std::string_view id) const {
  const ArgValues* a = find(id);
  if (a == nullptr) return std::nullopt;
  return a->source;
}

std::size_t Matches::occurrences(std::string_view id) const {
  const ArgValues* a = find(id);
  if (a == nullptr || a->source != ValueSource::CommandLine) return 0;
  return a->indices.size();
}

std::optional<ArgValues> Matches::take(std::string_view id) {
  for (auto it = args_.begin(); it != args_.end(); ++it) {
    if (it->id == id) {
      ArgValues out = std::move(*it);
      args_.erase(it);
      return out;
    }
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, Matches>> Matches::take_subcommand() {
  if (!subcommand_) return std::nullopt;
  std::pair<std::string, Matches> out{std::move(subcommand_name_), std::move(*subcommand_)};
  subcommand_.reset();
  subcommand_name_.clear();
  return out;
}

ArgValues& Matches::entry(std::string_view id) {
  for (ArgValues& a : args_)
    if (a.id == id) return a;
  // A new entry starts as Default with no values; record in the parser marks it CommandLine when
  // it stores a typed word.
  args_.push_back(ArgValues{std::string(id), ValueSource::Default, {}, {}, {}});
  return args_.back();
}

void Matches::set_subcommand(std::string name, Matches sub) {
  subcommand_name_ = std::move(name);
  subcommand_ = std::make_unique<Matches>(std::move(sub));
}

std::string type_mismatch_message(std::string_view id) {
  return "internal error: argument '" + std::string(id) + "' holds a value of another type than asked for";
}

}  // namespace orvane::args
