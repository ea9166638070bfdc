// How a command is run: the handler convention.
//
// A handler is a free function of the form
//
//     CommandOutcome run_<command>(Record&& record, UnitSystem units);
//
// for example `CommandOutcome run_trajectory(Trajectory&& args, UnitSystem units)`.
// It takes its command record over (moved, see commands/command_records.h) and the
// global unit system (`Cli::units`; for `true-velocity` the record's own
// `units` holds the same value). It writes its results to standard output and
// its diagnostics to standard error itself, and returns:
//
//   - a process exit status: `return 0;` for success (also when a command
//     refuses PDF output); `return 1;` after the handler printed its own stop
//     message ("Error: ..." and maybe a "Hint: ..." line) to standard error;
//     the machine front ends (solve-json, mcp) return their own status
//     unchanged;
//   - or an error value: `return Err("message");` or
//     `return Err(ProgramError::with_debug_form(...))`. The program entry
//     writes "Error: " followed by the error's debug form and a line feed to
//     standard error and ends with status 1. A message text is written in its
//     debug form (double quotes, escapes); an engine error gives its own
//     debug form (type name and message field).
//
// Handlers never call exit(): the entry flushes standard output after the
// handler returns and reports a failed write (a closed pipe, a full disk) as
// an error instead of a false success.
//
// The handlers are wired into the dispatch table in cli/program.cpp, one entry
// per command; the build fails when a command has no row.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "base/text_format.h"
#include "commands/command_records.h"

namespace orvane::cli {

// An error that reaches the top of the program, held in its debug form.
class ProgramError {
 public:
  // An error made from a message text: its debug form is the quoted text.
  ProgramError(std::string message) : debug_form_(debug_quote(message)) {}
  ProgramError(const char* message) : ProgramError(std::string(message)) {}
  ProgramError(std::string_view message) : ProgramError(std::string(message)) {}

  // An error whose debug form is already written out, e.g.
  // `OrvaneError { message: "..." }`.
  static ProgramError with_debug_form(std::string debug_form) {
    return ProgramError(DebugFormTag{}, std::move(debug_form));
  }

  const std::string& debug_form() const { return debug_form_; }

 private:
  struct DebugFormTag {};
  ProgramError(DebugFormTag, std::string debug_form) : debug_form_(std::move(debug_form)) {}
  std::string debug_form_;
};

// What a handler returns: an exit status, or an error for the top.
using CommandOutcome = Result<int, ProgramError>;

// The handler of one command record.
template <class Record>
using CommandHandler = CommandOutcome (*)(Record&& record, UnitSystem units);

}  // namespace orvane::cli
