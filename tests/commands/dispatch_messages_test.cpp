/*
 * Checks the texts that command dispatch prints. These are the prefixes around a failed step's
 * error, the name a profile is stored under, and the stop for a missing saved profile. They also
 * cover stops and the PDF refusal as the program's entry prints them.
 */
#include "commands/dispatch_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace orvane::commands {
namespace {

TEST(DispatchMessages, TextsWrapTheStepsError) {
  EXPECT_EQ(api_request_error_text("velocity is required"), "Failed to build API request: velocity is required");
  EXPECT_EQ(target_size_error_text("bad size"), "--target-size: bad size");
  EXPECT_EQ(read_error_text("/tmp/a b.a7p", "No such file or directory"),
            "cannot read /tmp/a b.a7p: No such file or directory");
  EXPECT_EQ(a7p_error_text({profiles::profile_import::a7p::A7pError::Kind::Malformed, "varint exceeds 64 bits"}),
            "not a usable .a7p file: malformed protobuf payload: varint exceeds 64 bits");
}

// '#' becomes '_', an empty name becomes imported-a7p, and a note appears only when the stored
// name differs from the given one; names that come out as dots are refused.
TEST(DispatchMessages, StoreProfileNameNotesASanitizedNameAndRefusesDots) {
  const struct {
    const char* given;
    bool ok;
    const char* stored;
    const char* printed;
  } cases[] = {
      {"Rifle 1", true, "Rifle 1", ""},
      {"My Rifle #2", true, "My Rifle _2", "note: profile name sanitized to 'My Rifle _2' for the profile store\n"},
      {"", true, "imported-a7p", "note: profile name sanitized to 'imported-a7p' for the profile store\n"},
      {"..", false, "", ""},
      {" . ", false, "", ""},  // sanitized to "." : refused before the note
  };
  for (const auto& c : cases) {
    const base::Result<StoreProfileName> name = store_profile_name(c.given);
    ASSERT_EQ(name.ok(), c.ok) << c.given;
    if (!c.ok) continue;
    EXPECT_EQ(name->name, c.stored);
    EXPECT_EQ(name->note, c.printed) << c.given;
  }
}

TEST(DispatchMessages, MissingProfileStopsWithTheCommandsOwnMessage) {
  // HOME points at an empty temporary directory so that no saved profile named nosuch exists. It
  // is restored before any ASSERT, because a failing ASSERT returns at once and would leave HOME
  // changed for later tests.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "orvane_dispatch_messages_home";
  std::filesystem::create_directories(home);
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home ? old_home : "";
  setenv("HOME", home.c_str(), 1);
  const base::Result<profiles::ProfileData, ProgramError> profile =
      load_saved_profile(base::UnitSystem::Imperial, "nosuch");
  if (old_home) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
  std::filesystem::remove_all(home);
  ASSERT_FALSE(profile);
  // The error is the command's own message, printed with the "Error:" prefix and a closing
  // newline.
  EXPECT_TRUE(profile.error().is_own_message());
  const std::string err = profile.error().printed();
  EXPECT_EQ(err.rfind("Error: Profile 'nosuch' not found", 0), 0u) << err;
  EXPECT_EQ(err.back(), '\n');
}

TEST(DispatchMessages, StopsAndTheRefusalAsTheEntryPrintsThem) {
  EXPECT_EQ(invalid_drag_curve_failure("Mach must ascend").printed(),
            "Error: saved profile's drag curve is invalid: Mach must ascend\n");
  EXPECT_EQ(engine_failure(engine::OrvaneError("no zero")).printed(), "Error: OrvaneError { message: \"no zero\" }\n");
  // The PDF refusal is not a failure outcome: it has status 0 and carries the two-line error and
  // hint as its refusal text.
  const CommandOutcome refused = refuse_pdf_output("zero calculation.");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 0);
  EXPECT_EQ(refused->refusal,
            "Error: PDF output is not supported for zero calculation.\n"
            "Hint: Use --output json, --output csv, or --output table instead.\n");
}

}  // namespace
}  // namespace orvane::commands
