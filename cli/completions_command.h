// `orvane completions SHELL`: writes the completion script of the whole
// command line for one shell to standard output, generated from the same
// grammar the parser uses, for the command named `orvane` whatever the
// executable is called. Nothing else is printed; a failed write (a closed
// pipe, a full disk) is reported as an error.
#pragma once

#include <string>

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::cli {

// The script for one shell.
std::string completion_script(base::CompletionShell shell);

commands::CommandOutcome run_completions(commands::Completions&& args, base::UnitSystem units);

}  // namespace orvane::cli
