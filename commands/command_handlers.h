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
// its warnings, notes and progress lines to standard error as it goes, and
// returns how it ended:
//
//   - it ran to its end: `return 0;`, or the machine front ends' (solve-json,
//     mcp) own status unchanged; a command that declines PDF output returns
//     `refuse_pdf_output(...)` (commands/dispatch_messages.h): status 0 with
//     the refusal for standard error;
//   - it stopped: `return Err(ProgramError(...))` with one of the two forms
//     below; the run ends with status 1.
//
// Its helpers return `Result<T, ProgramError>` (`Result<void, ProgramError>`
// for a step without a value), which the handler passes up as it stands.
// Only the program's entry (cli/program.cpp) writes a stop or a refusal: it
// writes it on standard error after everything the command printed, so a
// warning printed before a stop still comes before it, and results printed
// before it stay printed.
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

namespace orvane::commands {

// Why a command stops, in one of two forms, each ending the run with
// status 1:
//   - an error value that reaches the top of the program, written as
//     "Error: " and its debug form: a message text in double quotes with
//     its special characters escaped, an engine error as
//     `OrvaneError { message: "..." }`;
//   - the command's own stop message, written as it stands: as a rule
//     "Error: ..." and sometimes "Hint: ..." lines below it.
class ProgramError {
 public:
  // An error made from a message text: its debug form is the quoted text.
  ProgramError(std::string message) : text_(base::debug_quote(message)) {}
  ProgramError(const char* message) : ProgramError(std::string(message)) {}
  ProgramError(std::string_view message) : ProgramError(std::string(message)) {}

  // An error whose debug form is already written out, e.g.
  // `OrvaneError { message: "..." }`.
  static ProgramError with_debug_form(std::string debug_form) {
    return ProgramError(std::move(debug_form), false);
  }

  // The command's own stop message, without its last line feed.
  static ProgramError own_message(std::string message) { return ProgramError(std::move(message), true); }

  bool is_own_message() const { return own_message_; }

  // The debug form of an error value, or the own message.
  const std::string& text() const { return text_; }

  // What standard error receives: prefix(), text() and a line feed.
  std::string printed() const { return base::concat({prefix(), text_, "\n"}); }
  std::string_view prefix() const { return own_message_ ? "" : "Error: "; }

 private:
  ProgramError(std::string text, bool own_message) : text_(std::move(text)), own_message_(own_message) {}
  std::string text_;
  bool own_message_ = false;
};

// A command that ran to its end: the status it ends with and, when it
// declined the output asked of it (a PDF it has no form for), the refusal
// the program's entry writes on standard error; the status stays 0 then.
struct CommandEnd {
  int status = 0;
  std::string refusal;
};

// What a handler returns: how the command ended, or why it stopped.
// `return 0;` ends it with status 0.
class [[nodiscard]] CommandOutcome : public base::Result<CommandEnd, ProgramError> {
 public:
  using base::Result<CommandEnd, ProgramError>::Result;
  CommandOutcome(int status) : Result(CommandEnd{status, {}}) {}
};

// The handler of one command record.
template <class Record>
using CommandHandler = CommandOutcome (*)(Record&& record, base::UnitSystem units);

}  // namespace orvane::commands
