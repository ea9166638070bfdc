// Small helpers that turn the failure of one step of a command into the
// program's message. The text helpers return a message without a line end,
// which the handler returns as its error (printed at the top as "Error: "
// and the quoted text); engine_failure does the same for the engine's error.
// load_saved_profile and invalid_drag_curve_failure give the command's own
// plain "Error: ..." stop instead (see ProgramError), and refuse_pdf_output
// the outcome of a command that declines PDF output: the program's entry
// prints all three.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/value_enums.h"
#include "commands/command_handlers.h"
#include "engine/cli_api.h"
#include "profiles/a7p/a7p.h"
#include "profiles/profile_data.h"

namespace orvane::commands {

// The engine's error as the handler returns it: printed at the top in its
// own debug form, OrvaneError { message: "..." }.
ProgramError engine_failure(const engine::OrvaneError& error);

// "Failed to build API request: {error}".
std::string api_request_error_text(std::string_view error);

// "--target-size: {error}".
std::string target_size_error_text(std::string_view error);

// "cannot read {path}: {error}".
std::string read_error_text(const std::filesystem::path& path, std::string_view error);

// "not a usable .a7p file: {error}".
std::string a7p_error_text(const profiles::profile_import::a7p::A7pError& error);

// The --name of `profile import` as the store will file it: the name passed
// through sanitize_profile_name and checked against the store's name rules
// ("." or ".." is the error). When sanitizing changed it, `note` holds the
// line `profile import` prints on standard output at once: "note: profile
// name sanitized to '{}' for the profile store\n"; else it is empty.
struct StoreProfileName {
  std::string name;
  std::string note;
};
base::Result<StoreProfileName> store_profile_name(std::string_view name);

// The saved profile `name` in `units` (see load_profile_for_units), or the
// command's own stop "Error: {reason}" that ends it before any calculation.
base::Result<profiles::ProfileData, ProgramError> load_saved_profile(base::UnitSystem units, std::string_view name);

// The command's own stop "Error: saved profile's drag curve is invalid:
// {error}".
ProgramError invalid_drag_curve_failure(std::string_view error);

// How a command that has no PDF form answers `--output pdf`, after its
// calculation (so calculation errors come first): it produces no result and
// ends with status 0, and the program's entry writes
//
//   Error: PDF output is not supported for {what}
//   Hint: Use --output json, --output csv, or --output table instead.
//
// on standard error. `what` carries its own full stop ("zero calculation.").
CommandOutcome refuse_pdf_output(std::string_view what);

}  // namespace orvane::commands
