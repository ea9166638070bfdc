// The program entry: parse the process arguments against the grammar, bind
// the one command record, dispatch it to its handler and turn the outcome
// into the process exit status.
//
//   status 0  success, and --help / help ... / --version (on standard output)
//   status 1  an error that reached the top ("Error: " and its debug form on
//             standard error), a handler's own stop, or standard output that
//             could not be written ("could not write to standard output: "
//             and the system's reason)
//   status 2  a command line the parser rejects, `orvane` alone (root help on
//             standard error), `orvane profile` alone (its help on standard
//             error)
//   others    only where the solve-json or mcp front end chooses them
#pragma once

#include <string_view>

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::cli {

// Runs one command line (argv[0] is the program path) and returns the
// process exit status.
int run_program(int argc, const char* const* argv);

// Hands a bound command line to its handler (the dispatch table of
// program.cpp) and returns the handler's outcome.
commands::CommandOutcome dispatch(commands::Cli&& cli);

// Writes the stop on standard error ("Error: " and the error's debug form,
// or the command's own message as it stands); returns 1.
int report_top_level_error(const commands::ProgramError& error);

}  // namespace orvane::cli
