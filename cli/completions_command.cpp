#include "cli/completions_command.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "args/command.h"
#include "args/completions.h"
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

std::string completion_script(CompletionShell shell) {
  const args::Command root = build_root_command();
  return args::generate_completions(kShells[static_cast<std::size_t>(shell)], root, kCommandName);
}

CommandOutcome run_completions(Completions&& args, UnitSystem /*units*/) {
  const std::string script = completion_script(args.shell);
  const bool written = std::fwrite(script.data(), 1, script.size(), stdout) == script.size();
  if (!written || std::fflush(stdout) != 0) {
    const int error_number = errno;
    return Err(std::string("could not write the completion script to standard output: ") +
               std::strerror(error_number));
  }
  return 0;
}

}  // namespace orvane::cli
