/*
 * Implements the builder setters and lookups for Arg, ArgGroup and Command. Arg and ArgGroup
 * setters store into a field and return *this so a chain can go on, while get_value_name and
 * display derive the text used in help and error messages. A Command declared on demand stays a
 * name-only placeholder: readers reach its contents through built(), which runs the builder once
 * and caches the result, and every Command setter first calls build_for_edit so that a change
 * lands on the complete command. find_arg and find_subcommand scan the built lists in declaration
 * order and return the first match.
 */
#include "args/command.h"

#include "base/text_format.h"

namespace orvane::args {

Arg Arg::flag(std::string id) { return Arg(std::move(id), ArgKind::Switch); }
Arg Arg::option(std::string id) { return Arg(std::move(id), ArgKind::Option); }
Arg Arg::positional(std::string id) { return Arg(std::move(id), ArgKind::Positional); }

Arg& Arg::long_name(std::string v) & { long_ = std::move(v); return *this; }
Arg& Arg::short_name(char v) & { short_ = v; return *this; }
// Aliases are only appended, so a name given twice is kept twice and still matches.
Arg& Arg::alias(std::string v) & { aliases_.push_back({std::move(v), false}); return *this; }
Arg& Arg::visible_alias(std::string v) & { aliases_.push_back({std::move(v), true}); return *this; }
Arg& Arg::short_alias(char v) & { short_aliases_.push_back({v, false}); return *this; }
Arg& Arg::value_name(std::string v) & { value_name_ = std::move(v); return *this; }
Arg& Arg::help(std::string v) & { help_ = std::move(v); return *this; }
Arg& Arg::long_help(std::string v) & { long_help_ = std::move(v); return *this; }
Arg& Arg::default_value(std::string v) & { default_ = std::move(v); return *this; }
Arg& Arg::parser(ValueParser v) & { parser_ = std::move(v); return *this; }
// possible_values replaces whatever parser was set before, and a later parser() call replaces the
// choice in turn, so the last of the two calls wins.
Arg& Arg::possible_values(std::vector<PossibleValue> v) & {
  parser_ = ValueParser::choice(std::move(v));
  return *this;
}
Arg& Arg::optional_value(std::string v) & { optional_value_ = std::move(v); return *this; }
Arg& Arg::requires_arg(std::string v) & { requires_.push_back(std::move(v)); return *this; }
Arg& Arg::conflicts_with(std::string v) & { conflicts_.push_back(std::move(v)); return *this; }
Arg& Arg::repeatable() & { repeatable_ = true; return *this; }
Arg& Arg::required() & { required_ = true; return *this; }
Arg& Arg::allow_hyphen_values() & { allow_hyphen_ = true; return *this; }
Arg& Arg::global() & { global_ = true; return *this; }
Arg& Arg::hide() & { hidden_ = true; return *this; }

// Only ASCII a–z are raised, so an id "out-dir" gives "OUT-DIR" and other characters pass through
// unchanged.
std::string Arg::get_value_name() const {
  if (!value_name_.empty()) return value_name_;
  std::string upper = id_;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// A positional always shows as a value name and never as a flag. Any other kind is spelled by its
// long name, else its short name, else the bare id. Only options get a value part, for example
// "--plot [<PLOT>]" when an optional value is set.
std::string Arg::display() const {
  if (kind_ == ArgKind::Positional) {
    std::string out = base::concat({"<", get_value_name(), ">"});
    if (repeatable_) out += "...";
    return out;
  }
  std::string out;
  if (!long_.empty()) {
    out = "--" + long_;
  } else if (short_ != 0) {
    out = std::string("-") + short_;
  } else {
    out = id_;
  }
  if (kind_ == ArgKind::Option) {
    if (optional_value_) {
      out += " [<" + get_value_name() + ">]";
    } else {
      out += " <" + get_value_name() + ">";
    }
  }
  return out;
}

// The emptiness check keeps an unset long name from matching an empty name, but aliases are
// compared without such a check.
bool Arg::has_long(std::string_view name) const {
  if (!long_.empty() && long_ == name) return true;
  for (const Alias& a : aliases_)
    if (a.name == name) return true;
  return false;
}

// A short name of 0 means unset, so it never matches through short_ alone.
bool Arg::has_short(char c) const {
  if (short_ != 0 && short_ == c) return true;
  for (const ShortAlias& a : short_aliases_)
    if (a.name == c) return true;
  return false;
}

// Ids are appended to earlier members, so repeated calls accumulate.
ArgGroup& ArgGroup::members(std::vector<std::string> ids) & {
  for (std::string& id : ids) members_.push_back(std::move(id));
  return *this;
}

// The builder receives a fresh Command carrying only the name, and its result is kept in the
// mutable shared pointer, so later calls on the same object reuse it. Copies made after the first
// call share that result through the pointer.
const Command& Command::built() const {
  if (build_ == nullptr) return *this;
  if (!built_) {
    built_ = std::make_shared<const Command>(build_(Command(name_)));
  }
  return *built_;
}

// built() returns a reference into this object's built_, and assigning over *this replaces built_,
// which could destroy the source in the middle of the assignment. The local copy keeps it alive.
// Afterwards build_ is null, so later calls return at once.
void Command::build_for_edit() {
  if (build_ == nullptr) return;
  Command complete = built();
  *this = std::move(complete);
}

// Readers go through built(), so an edit made to the name-only placeholder would be hidden behind
// the builder's result. Building first keeps the edit.
Command& Command::about(std::string v) & { build_for_edit(); about_ = std::move(v); return *this; }
Command& Command::long_about(std::string v) & { build_for_edit(); long_about_ = std::move(v); return *this; }
Command& Command::version(std::string v) & { build_for_edit(); version_ = std::move(v); return *this; }
Command& Command::arg(Arg v) & { build_for_edit(); args_.push_back(std::move(v)); return *this; }
Command& Command::group(ArgGroup v) & { build_for_edit(); groups_.push_back(std::move(v)); return *this; }
Command& Command::subcommand(Command v) & {
  build_for_edit();
  subcommands_.push_back(std::move(v));
  return *this;
}
// name() reads name_ directly, so matching this sub-command by name never runs its builder.
Command& Command::subcommand_on_demand(std::string name, Builder build) & {
  build_for_edit();
  Command later(std::move(name));
  later.build_ = build;
  subcommands_.push_back(std::move(later));
  return *this;
}
Command& Command::bin_name(std::string v) & { build_for_edit(); bin_name_ = std::move(v); return *this; }
Command& Command::subcommand_required() & { build_for_edit(); subcommand_required_ = true; return *this; }
Command& Command::arg_required_else_help() & { build_for_edit(); arg_required_else_help_ = true; return *this; }

// Reading args() builds an on-demand command. The returned pointer points into the vector, so a
// later arg() call can invalidate it.
const Arg* Command::find_arg(std::string_view id) const {
  for (const Arg& a : args())
    if (a.id() == id) return &a;
  return nullptr;
}

// Only name() is compared on each child, so an on-demand child found or skipped here is not built.
const Command* Command::find_subcommand(std::string_view name) const {
  for (const Command& c : subcommands())
    if (c.name() == name) return &c;
  return nullptr;
}

}  // namespace orvane::args
