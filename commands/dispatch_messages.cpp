#include "commands/dispatch_messages.h"

#include "base/pdf_refusal.h"
#include "base/std_streams.h"
#include "profiles/a7p_import.h"
#include "profiles/profile_store.h"

namespace orvane::cli {

ProgramError engine_failure(const OrvaneError& error) {
  return ProgramError::with_debug_form(error.debug());
}

std::string api_request_error_text(std::string_view error) {
  return "Failed to build API request: " + std::string(error);
}

std::string target_size_error_text(std::string_view error) { return "--target-size: " + std::string(error); }

std::string read_error_text(const std::filesystem::path& path, std::string_view error) {
  return "cannot read " + path.string() + ": " + std::string(error);
}

std::string a7p_error_text(const profile_import::a7p::A7pError& error) {
  return "not a usable .a7p file: " + error.text();
}

Result<std::string> store_profile_name(std::string_view name) {
  std::string sanitized = sanitize_profile_name(name);
  if (auto ok = check_profile_name(sanitized); !ok) return Err(ok.error());
  if (sanitized != name) {
    standard_output() << "note: profile name sanitized to '" << sanitized << "' for the profile store\n";
  }
  return sanitized;
}

std::optional<ProfileData> load_profile_or_exit(UnitSystem units, std::string_view name) {
  Result<ProfileData> profile = load_profile_for_units(name, units);
  if (profile) return std::move(*profile);
  standard_error() << "Error: " << profile.error() << '\n';
  return std::nullopt;
}

void exit_invalid_drag_curve(std::string_view error) {
  standard_error() << "Error: saved profile's drag curve is invalid: " << error << '\n';
}

void refuse_pdf_output(std::string_view what) { refuse_pdf_output(standard_error(), what); }

}  // namespace orvane::cli
