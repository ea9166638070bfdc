/*
 * Turns a command tree into the completion model and hands it to the generator of the chosen
 * shell. collect walks the tree depth first from root_level and reaches each sub-command through
 * child_level, so inherited global arguments come along. It appends one CompletionLevel per
 * command before those of its sub-commands. Each level holds its visible arguments split into
 * options and positionals, the built-in help and version options, and its sub-commands followed by
 * help. generate_completions builds this list once and passes it, with the bin name, to the script
 * function for the shell.
 */
#include "args/completions.h"

#include "args/completion_model.h"
#include "args/internal.h"

namespace orvane::args {
namespace detail {
namespace {

// Takes the address of every value the parser lists; nothing is filtered here.
std::vector<const PossibleValue*> visible_values(const Arg& arg) {
  std::vector<const PossibleValue*> out;
  for (const PossibleValue& v : arg.get_parser().possible_values()) out.push_back(&v);
  return out;
}

CompletionOption option_of(const Arg& arg) {
  CompletionOption o;
  if (!arg.get_long().empty()) o.longs.push_back(arg.get_long());
  for (const Arg::Alias& a : arg.aliases())
    if (a.visible) o.longs.push_back(a.name);
  // A short name of 0 means the arg has none.
  if (arg.get_short() != 0) o.shorts.push_back(arg.get_short());
  for (const Arg::ShortAlias& a : arg.short_aliases())
    if (a.visible) o.shorts.push_back(a.name);
  o.help = arg.get_help();
  o.value_name = arg.get_value_name();
  o.takes_value = arg.takes_value();
  o.optional_value = arg.get_optional_value().has_value();
  o.repeatable = arg.is_repeatable();
  o.values = visible_values(arg);
  const ValueHint hint = arg.get_parser().hint();
  // Options complete file names only for the three path hints, while positionals below do so for
  // any hint other than None.
  o.files = hint == ValueHint::AnyPath || hint == ValueHint::FilePath || hint == ValueHint::DirPath;
  o.dirs = hint == ValueHint::DirPath;
  return o;
}

CompletionOption builtin_option(char short_name, std::string long_name, std::string help) {
  CompletionOption o;
  o.longs.push_back(std::move(long_name));
  o.shorts.push_back(short_name);
  o.help = std::move(help);
  return o;
}

void collect(const Level& level, const std::vector<std::string>& path, std::vector<CompletionLevel>& out) {
  const Command& cmd = *level.command;
  CompletionLevel entry;
  entry.path = path;
  for (const Arg* a : level.args) {
    if (a->is_hidden()) continue;
    if (a->kind() == ArgKind::Positional) {
      CompletionPositional p;
      p.name = a->get_value_name();
      p.help = a->get_help();
      p.required = a->is_required();
      p.repeatable = a->is_repeatable();
      p.values = visible_values(*a);
      const ValueHint hint = a->get_parser().hint();
      p.files = hint != ValueHint::None;
      p.dirs = hint == ValueHint::DirPath;
      entry.positionals.push_back(std::move(p));
    } else {
      entry.options.push_back(option_of(*a));
    }
  }
  entry.options.push_back(builtin_option('h', "help", "Print help"));
  if (!cmd.get_version().empty()) entry.options.push_back(builtin_option('V', "version", "Print version"));
  for (const Command& sub : cmd.subcommands()) entry.subcommands.push_back({sub.name(), sub.get_about()});
  // help goes last, after the real sub-commands, and only when there is at least one.
  if (!cmd.subcommands().empty()) entry.subcommands.push_back({"help", std::string(kHelpCommandAbout)});
  entry.subcommand_required = cmd.is_subcommand_required();
  out.push_back(std::move(entry));
  // Children are collected only after this entry is pushed, which gives the depth-first,
  // root-first order the generators rely on, such as tool, tool a, tool a x, tool b.
  for (const Command& sub : cmd.subcommands()) {
    std::vector<std::string> sub_path = path;
    sub_path.push_back(sub.name());
    collect(child_level(level, sub), sub_path, out);
  }
}

}  // namespace

std::vector<CompletionLevel> completion_levels(const Command& root) {
  std::vector<CompletionLevel> out;
  collect(root_level(root), {}, out);
  return out;
}

std::string join_path(const std::string& bin, const std::vector<std::string>& path, const std::string& separator) {
  std::string out = bin;
  for (const std::string& name : path) out += separator + name;
  return out;
}

}  // namespace detail

std::string generate_completions(Shell shell, const Command& root, std::string_view bin_name) {
  const std::vector<detail::CompletionLevel> levels = detail::completion_levels(root);
  const std::string bin(bin_name);
  switch (shell) {
    case Shell::Bash:
      return detail::bash_script(levels, bin);
    case Shell::Elvish:
      return detail::elvish_script(levels, bin);
    case Shell::Fish:
      return detail::fish_script(levels, bin);
    case Shell::PowerShell:
      return detail::powershell_script(levels, bin);
    case Shell::Zsh:
      return detail::zsh_script(levels, bin);
  }
  // Reached only for a Shell value outside the listed ones.
  return {};
}

}  // namespace orvane::args
