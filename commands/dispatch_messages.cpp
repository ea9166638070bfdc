/*
 * Builds the message for each failed step of a command. The text helpers only put a fixed prefix
 * in front of the error. load_saved_profile and invalid_drag_curve_failure add "Error: "
 * themselves and wrap the text as a ProgramError own message. engine_failure passes on the engine
 * error's debug form.
 */
#include "commands/dispatch_messages.h"

#include "profiles/a7p_import.h"
#include "profiles/profile_store.h"

namespace orvane::commands {

ProgramError engine_failure(const engine::OrvaneError& error) {
  return ProgramError::with_debug_form(error.debug());
}

std::string api_request_error_text(std::string_view error) {
  return "Failed to build API request: " + std::string(error);
}

std::string target_size_error_text(std::string_view error) { return "--target-size: " + std::string(error); }

std::string read_error_text(const std::filesystem::path& path, std::string_view error) {
  return "cannot read " + path.string() + ": " + std::string(error);
}

std::string a7p_error_text(const profiles::profile_import::a7p::A7pError& error) {
  return "not a usable .a7p file: " + error.text();
}

base::Result<StoreProfileName> store_profile_name(std::string_view name) {
  // The name is sanitized first, so the store's rule check runs on the name that will be filed,
  // not on the typed one; a failed check returns the checker's own error.
  StoreProfileName stored{profiles::sanitize_profile_name(name), {}};
  if (auto ok = profiles::check_profile_name(stored.name); !ok) return base::Err(ok.error());
  if (stored.name != name) {
    stored.note = "note: profile name sanitized to '" + stored.name + "' for the profile store\n";
  }
  return stored;
}

base::Result<profiles::ProfileData, ProgramError> load_saved_profile(base::UnitSystem units, std::string_view name) {
  // The loader's error text becomes the whole reason, and "Error: " is put in front here.
  base::Result<profiles::ProfileData> profile = profiles::load_profile_for_units(name, units);
  if (!profile) return base::Err(ProgramError::own_message("Error: " + profile.error()));
  return std::move(profile).value();
}

ProgramError invalid_drag_curve_failure(std::string_view error) {
  return ProgramError::own_message("Error: saved profile's drag curve is invalid: " + std::string(error));
}

CommandOutcome refuse_pdf_output(std::string_view what) {
  // The status is 0 even though the text is an error message. Both lines of the text end with a
  // line end.
  return CommandEnd{0, "Error: PDF output is not supported for " + std::string(what) + "\n" +
                           "Hint: Use --output json, --output csv, or --output table instead.\n"};
}

}  // namespace orvane::commands
