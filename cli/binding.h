// The binding of a parse result into the typed command records.
//
// The parser has already converted every value to its type, checked bounds
// and value names, refused unknown commands and missing required arguments
// and filled in defaults. The binding selects the record, moves each value
// into the field named after its argument id (each value is taken out of the
// parse result exactly once), records which ids were typed on the command
// line, and keeps the global unit system in step across the levels: a value
// typed on the command line wins over a default, and one typed after a
// command name wins over one typed before it (this is how `true-velocity`'s
// own `--units` and the global `--units` meet).
//
// With the orvane grammar the binding's errors are never raised; they guard
// against a grammar that declares less than the records expect.
#pragma once

#include <string>

#include "args/matches.h"
#include "base/result.h"
#include "commands/command_records.h"

namespace orvane::cli {

struct BindError {
  enum class Kind {
    MissingSubcommand,        // "a subcommand is required but one was not provided"
    InvalidSubcommand,        // "the subcommand '{}' wasn't recognized"
    MissingRequiredArgument,  // "the following required argument was not provided: {id}"
    TypeMismatch,             // a defect of the program: the grammar and records disagree
  };
  Kind kind = Kind::MissingRequiredArgument;
  std::string message;
};

// Builds the whole command line: the unit system, then the command record.
// `root` is left with the values that no record field asked for.
base::Result<commands::Cli, BindError> cli_from_matches(args::Matches& root);

// Builds the command record from the root parse result (takes the chosen
// sub-command out of it).
base::Result<commands::Commands, BindError> commands_from_matches(args::Matches& root);

// Builds the profile sub-command record from the parse result of `profile`.
base::Result<commands::ProfileAction, BindError> profile_action_from_matches(args::Matches& profile);

}  // namespace orvane::cli
