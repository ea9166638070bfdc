// Shell-completion scripts generated from a command tree.
//
// The scripts complete the command path (root, command, sub-command and the
// `help` pseudo-command), the long and short options of each level (global
// options at every level that accepts them), the possible values of options
// and positionals (never their hidden aliases), and file names for values
// whose parser is a path. Hidden arguments and hidden aliases are never
// offered. `bin_name` is the command the script registers for and the stem
// of its function names, whatever the executable is called.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "args/command.h"

namespace orvane::args {

// In the order bash, elvish, fish, powershell, zsh.
enum class Shell { Bash, Elvish, Fish, PowerShell, Zsh };

std::string generate_completions(Shell shell, const Command& root, std::string_view bin_name);

}  // namespace orvane::args
