// The command tree as the completion generators see it: one entry per
// command on every path, with the options it accepts (its own, the inherited
// globals, help and version), its positionals and its sub-commands. Hidden
// arguments, hidden aliases and hidden possible-value aliases are left out.
#pragma once

#include <string>
#include <vector>

#include "args/command.h"

namespace orvane::args::detail {

struct CompletionOption {
  std::vector<std::string> longs;  // without "--": long name, then visible aliases
  std::vector<char> shorts;        // short name, then visible short aliases
  std::string help;
  std::string value_name;
  bool takes_value = false;
  bool optional_value = false;
  bool repeatable = false;
  std::vector<const PossibleValue*> values;
  bool files = false;  // complete file names
  bool dirs = false;   // complete directory names only
};

struct CompletionPositional {
  std::string name;  // value name
  std::string help;
  bool required = false;
  bool repeatable = false;
  std::vector<const PossibleValue*> values;
  bool files = false;
  bool dirs = false;
};

struct CompletionCommand {
  std::string name;
  std::string about;
};

struct CompletionLevel {
  std::vector<std::string> path;  // names below the root; empty for the root
  std::vector<CompletionOption> options;
  std::vector<CompletionPositional> positionals;
  std::vector<CompletionCommand> subcommands;  // "help" last when there are any
  bool subcommand_required = false;
};

// Every command, depth first, the root first.
std::vector<CompletionLevel> completion_levels(const Command& root);

// `path` joined with `separator` after `bin`: ("tool", {"a","b"}, "__") -> "tool__a__b".
std::string join_path(const std::string& bin, const std::vector<std::string>& path, const std::string& separator);

std::string bash_script(const std::vector<CompletionLevel>& levels, const std::string& bin);
std::string zsh_script(const std::vector<CompletionLevel>& levels, const std::string& bin);
std::string fish_script(const std::vector<CompletionLevel>& levels, const std::string& bin);
std::string elvish_script(const std::vector<CompletionLevel>& levels, const std::string& bin);
std::string powershell_script(const std::vector<CompletionLevel>& levels, const std::string& bin);

}  // namespace orvane::args::detail
