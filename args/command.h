// The grammar as data: a tree of commands, each with an ordered list of
// argument declarations and argument groups.
//
// Builders chain on temporaries and on named values alike:
//   Arg::option("velocity").long_name("velocity").short_name('v')
//       .help("Initial velocity").parser(ValueParser::f64()).required()
// Declaration order is help order. An argument's id names it in the parse
// result, in relations (requires, conflicts, groups) and in validation errors.
//
// Kinds: a switch takes no value (true when given, false otherwise); an option
// takes one value per occurrence and may be given once unless repeatable; an
// option with `optional_value` may be given bare, meaning the given text; a
// positional takes the next free word. A value that begins with '-' is taken
// as a separate word only where allow_hyphen_values is set; elsewhere it must
// be attached with '='. A default is a text parsed by the argument's own
// parser when the argument is absent.
//
// A global argument is accepted at its command and at every command below it,
// unless that command declares an argument with the same id (which then
// shadows it there). The parse result carries one value for the id at every
// level: a value typed on the command line wins over a default, and the value
// typed at the deepest level wins over one typed higher up.
//
// A sub-command may be declared on demand: known by its name at once, its
// help, arguments and sub-commands built on first use. A command line names
// one command, so a run builds that one instead of the whole tree; help,
// suggestions and completions that look further build the rest as they go.
// The first look happens through a const reference, so a tree with on-demand
// parts must not be read from two threads before it has been built whole.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "args/value.h"

namespace orvane::args {

enum class ArgKind { Switch, Option, Positional };

class Arg {
 public:
  // A switch: no value; reads false when absent.
  static Arg flag(std::string id);
  // An option taking a value. Value name defaults to the id in upper case.
  static Arg option(std::string id);
  // A positional argument, in declaration order among positionals.
  static Arg positional(std::string id);

#define ORVANE_ARGS_SETTER(name, type)        \
  Arg& name(type v) &;                        \
  Arg&& name(type v) && { return std::move(name(std::move(v))); }
#define ORVANE_ARGS_FLAG(name)   \
  Arg& name() &;                 \
  Arg&& name() && { return std::move(name()); }

  ORVANE_ARGS_SETTER(long_name, std::string)      // "velocity" for --velocity
  ORVANE_ARGS_SETTER(short_name, char)            // 'v' for -v
  ORVANE_ARGS_SETTER(alias, std::string)          // hidden long alias
  ORVANE_ARGS_SETTER(visible_alias, std::string)  // long alias listed in help
  ORVANE_ARGS_SETTER(short_alias, char)           // hidden short alias
  ORVANE_ARGS_SETTER(value_name, std::string)
  ORVANE_ARGS_SETTER(help, std::string)
  ORVANE_ARGS_SETTER(long_help, std::string)      // shown by --help instead of help
  ORVANE_ARGS_SETTER(default_value, std::string)
  ORVANE_ARGS_SETTER(parser, ValueParser)
  ORVANE_ARGS_SETTER(possible_values, std::vector<PossibleValue>)  // = parser(choice(...))
  ORVANE_ARGS_SETTER(optional_value, std::string)  // may be given bare, meaning this text
  ORVANE_ARGS_SETTER(requires_arg, std::string)    // needs that id typed on the command line
  ORVANE_ARGS_SETTER(conflicts_with, std::string)  // may not be typed together with that id
  ORVANE_ARGS_FLAG(repeatable)           // one value per occurrence, all kept in order
  ORVANE_ARGS_FLAG(required)
  ORVANE_ARGS_FLAG(allow_hyphen_values)  // takes "-5" as a separate word
  ORVANE_ARGS_FLAG(global)
  ORVANE_ARGS_FLAG(hide)                 // accepted, never shown or completed
#undef ORVANE_ARGS_SETTER
#undef ORVANE_ARGS_FLAG

  struct Alias {
    std::string name;
    bool visible = false;
  };
  struct ShortAlias {
    char name = 0;
    bool visible = false;
  };

  const std::string& id() const { return id_; }
  ArgKind kind() const { return kind_; }
  const std::string& get_long() const { return long_; }
  char get_short() const { return short_; }
  const std::vector<Alias>& aliases() const { return aliases_; }
  const std::vector<ShortAlias>& short_aliases() const { return short_aliases_; }
  // The value name shown in help: the declared one, else the id in upper case.
  std::string get_value_name() const;
  const std::string& get_help() const { return help_; }
  const std::string& get_long_help() const { return long_help_; }
  const std::optional<std::string>& get_default() const { return default_; }
  const ValueParser& get_parser() const { return parser_; }
  const std::optional<std::string>& get_optional_value() const { return optional_value_; }
  const std::vector<std::string>& get_requires() const { return requires_; }
  const std::vector<std::string>& get_conflicts() const { return conflicts_; }
  bool is_repeatable() const { return repeatable_; }
  bool is_required() const { return required_; }
  bool allows_hyphen_values() const { return allow_hyphen_; }
  bool is_global() const { return global_; }
  bool is_hidden() const { return hidden_; }
  bool takes_value() const { return kind_ != ArgKind::Switch; }

  // "--velocity <VELOCITY>", "--full", "<SHELL>", "--plot [<PLOT>]" as used
  // in error messages.
  std::string display() const;
  // True when `name` (without dashes) is the long name or a long alias.
  bool has_long(std::string_view name) const;
  bool has_short(char c) const;

 private:
  explicit Arg(std::string id, ArgKind kind) : id_(std::move(id)), kind_(kind) {}

  std::string id_;
  ArgKind kind_;
  std::string long_;
  char short_ = 0;
  std::vector<Alias> aliases_;
  std::vector<ShortAlias> short_aliases_;
  std::string value_name_;
  std::string help_;
  std::string long_help_;
  std::optional<std::string> default_;
  ValueParser parser_ = ValueParser::text();
  std::optional<std::string> optional_value_;
  std::vector<std::string> requires_;
  std::vector<std::string> conflicts_;
  bool repeatable_ = false;
  bool required_ = false;
  bool allow_hyphen_ = false;
  bool global_ = false;
  bool hidden_ = false;
};

// A named set of argument ids. `required`: at least one member must be typed;
// `multiple` false: at most one member may be typed.
class ArgGroup {
 public:
  explicit ArgGroup(std::string id) : id_(std::move(id)) {}
  ArgGroup& member(std::string id) & { members_.push_back(std::move(id)); return *this; }
  ArgGroup&& member(std::string id) && { return std::move(member(std::move(id))); }
  ArgGroup& members(std::vector<std::string> ids) &;
  ArgGroup&& members(std::vector<std::string> ids) && { return std::move(members(std::move(ids))); }
  ArgGroup& required(bool yes = true) & { required_ = yes; return *this; }
  ArgGroup&& required(bool yes = true) && { return std::move(required(yes)); }
  ArgGroup& multiple(bool yes = true) & { multiple_ = yes; return *this; }
  ArgGroup&& multiple(bool yes = true) && { return std::move(multiple(yes)); }

  const std::string& id() const { return id_; }
  const std::vector<std::string>& get_members() const { return members_; }
  bool is_required() const { return required_; }
  bool is_multiple() const { return multiple_; }

 private:
  std::string id_;
  std::vector<std::string> members_;
  bool required_ = false;
  bool multiple_ = true;
};

class Command {
 public:
  explicit Command(std::string name) : name_(std::move(name)) {}

#define ORVANE_ARGS_SETTER(name, type)        \
  Command& name(type v) &;                    \
  Command&& name(type v) && { return std::move(name(std::move(v))); }
#define ORVANE_ARGS_FLAG(name)   \
  Command& name() &;             \
  Command&& name() && { return std::move(name()); }

  ORVANE_ARGS_SETTER(about, std::string)       // one line: command lists and first line of help
  ORVANE_ARGS_SETTER(long_about, std::string)  // shown by --help instead of about
  ORVANE_ARGS_SETTER(version, std::string)     // adds -V/--version to this command
  ORVANE_ARGS_SETTER(arg, Arg)
  ORVANE_ARGS_SETTER(group, ArgGroup)
  ORVANE_ARGS_SETTER(subcommand, Command)
  // A sub-command named `name` whose builder receives it with only the name
  // set and returns it complete; called at most once, on first use.
  using Builder = Command (*)(Command named);
  Command& subcommand_on_demand(std::string name, Builder build) &;
  Command&& subcommand_on_demand(std::string name, Builder build) && {
    return std::move(subcommand_on_demand(std::move(name), build));
  }
  ORVANE_ARGS_SETTER(bin_name, std::string)    // name used in usage lines (root only)
  // A command line that reaches this command without choosing one of its
  // sub-commands is an error that lists them.
  ORVANE_ARGS_FLAG(subcommand_required)
  // Nothing at all after this command's name: print its help on standard
  // error with status 2 instead of parsing.
  ORVANE_ARGS_FLAG(arg_required_else_help)
#undef ORVANE_ARGS_SETTER
#undef ORVANE_ARGS_FLAG

  const std::string& name() const { return name_; }
  const std::string& get_about() const { return built().about_; }
  const std::string& get_long_about() const { return built().long_about_; }
  const std::string& get_version() const { return built().version_; }
  const std::string& get_bin_name() const {
    const Command& c = built();
    return c.bin_name_.empty() ? name_ : c.bin_name_;
  }
  const std::vector<Arg>& args() const { return built().args_; }
  const std::vector<ArgGroup>& groups() const { return built().groups_; }
  const std::vector<Command>& subcommands() const { return built().subcommands_; }
  bool is_subcommand_required() const { return built().subcommand_required_; }
  bool is_arg_required_else_help() const { return built().arg_required_else_help_; }

  const Arg* find_arg(std::string_view id) const;
  const Command* find_subcommand(std::string_view name) const;

 private:
  // This command, or for an on-demand one the complete command its builder
  // returned (built now if it has not been yet).
  const Command& built() const;
  // Makes an on-demand command an ordinary one before it is changed.
  void build_for_edit();

  std::string name_;
  Builder build_ = nullptr;
  mutable std::shared_ptr<const Command> built_;
  std::string about_;
  std::string long_about_;
  std::string version_;
  std::string bin_name_;
  std::vector<Arg> args_;
  std::vector<ArgGroup> groups_;
  std::vector<Command> subcommands_;
  bool subcommand_required_ = false;
  bool arg_required_else_help_ = false;
};

}  // namespace orvane::args
