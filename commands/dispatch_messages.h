// Small helpers that turn the failure of one step of a command into the
// program's message. The text helpers return a message without a line end,
// which the handler returns as its error (printed at the top as "Error: "
// and the quoted text). The two "or exit" helpers print their own plain
// "Error: ..." line to standard error; the handler then returns status 1
// at once (handlers never call exit(), so the program entry still flushes and
// checks standard output).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/value_enums.h"
#include "profiles/profile_data.h"

namespace orvane::cli {

// "Failed to build API request: {error}".
std::string api_request_error_text(std::string_view error);

// "--target-size: {error}".
std::string target_size_error_text(std::string_view error);

// "cannot read {path}: {error}".
std::string read_error_text(const std::filesystem::path& path, std::string_view error);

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
