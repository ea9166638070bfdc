// Small helpers that turn the failure of one step of a command into the
// program's message. The text helpers return a message without a line end,
// which the handler returns as its error (printed at the top as "Error: "
// and the quoted text); engine_failure does the same for the engine's error.
// The two "or exit" helpers print their own plain
// "Error: ..." line to standard error; the handler then returns status 1
// at once (handlers never call exit(), so the program entry still flushes and
// checks standard output).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/value_enums.h"
#include "commands/command_handlers.h"
#include "engine/cli_api.h"
#include "profiles/a7p/a7p.h"
#include "profiles/profile_data.h"

namespace orvane::cli {

// The engine's error as the handler returns it: printed at the top in its
// own debug form, OrvaneError { message: "..." }.
ProgramError engine_failure(const OrvaneError& error);

// "Failed to build API request: {error}".
std::string api_request_error_text(std::string_view error);

// "--target-size: {error}".
std::string target_size_error_text(std::string_view error);

// "cannot read {path}: {error}".
std::string read_error_text(const std::filesystem::path& path, std::string_view error);

// "not a usable .a7p file: {error}".
std::string a7p_error_text(const profile_import::a7p::A7pError& error);

// The --name of `profile import` as the store will file it: the name passed
// through sanitize_profile_name and checked against the store's name rules.
// When sanitizing changed it, prints "note: profile name sanitized to '{}'
// for the profile store\n" on standard output; a name the store refuses
// ("." or "..") is the error, before anything is printed.
Result<std::string> store_profile_name(std::string_view name);

// The saved profile `name` in `units` (see load_profile_for_units). When it
// cannot be loaded, writes "Error: {reason}\n" to standard error and gives
// nothing: the handler then ends with status 1 before any calculation.
std::optional<ProfileData> load_profile_or_exit(UnitSystem units, std::string_view name);

// Writes "Error: saved profile's drag curve is invalid: {error}\n" to
// standard error; the handler then ends with status 1.
void exit_invalid_drag_curve(std::string_view error);

// The PDF refusal of base/pdf_refusal.h, written to standard error.
void refuse_pdf_output(std::string_view what);

}  // namespace orvane::cli
