#include "cli/completions_command.h"

#include <array>

#include "args/command.h"
#include "args/completions.h"
#include "base/std_streams.h"
#include "cli/grammar.h"

namespace orvane::cli {
namespace {

// The name the scripts complete and derive their function names from.
constexpr const char* kCommandName = "orvane";

// CompletionShell in declaration order -> the generator's shell.
constexpr std::array<args::Shell, 5> kShells = {
    args::Shell::Bash, args::Shell::Elvish, args::Shell::Fish, args::Shell::PowerShell, args::Shell::Zsh,
};

}  // namespace

std::string completion_script(base::CompletionShell shell) {
  const args::Command root = build_root_command();
  return args::generate_completions(kShells[static_cast<std::size_t>(shell)], root, kCommandName);
}

// A failed write is reported by the program entry, like every command's.
commands::CommandOutcome run_completions(commands::Completions&& args, base::UnitSystem /*units*/) {
  base::standard_output() << completion_script(args.shell);
  return 0;
}

}  // namespace orvane::cli
