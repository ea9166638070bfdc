// The profile handler run in-process against a temporary home: what it
// prints, what it stores and the errors it hands to the entry.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "commands/profile/profile_commands.h"
#include "support/a7p_writer.h"

namespace orvane::cli {
namespace {
namespace fs = std::filesystem;

// One handler run: its outcome and everything it wrote to stdout and stderr.
struct Printed {
  CommandOutcome outcome;
  std::string out;
  std::string err;
};

// Each test gets a new randomly named HOME under the temp directory, so the store under
// ~/.orvane/profiles starts empty. TearDown restores the previous HOME if there was one.
class ProfileHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    home_ = fs::temp_directory_path() / ("orvane-handler-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(home_);
    if (const char* old = std::getenv("HOME")) old_home_ = old;
    ::setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (old_home_) ::setenv("HOME", old_home_->c_str(), 1);
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(home_, ec);
  }
  // Captures both streams around a single call. The flushes come before reading so that buffered
  // output is included.
  Printed run(ProfileAction action, UnitSystem units = UnitSystem::Imperial) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    CommandOutcome outcome = run_profile(Profile{std::move(action)}, units);
    std::cout.flush();
    std::cerr.flush();
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    return {std::move(outcome), std::move(out), std::move(err)};
  }
  // A valid imperial save used as the baseline. Tests change one field to provoke a refusal.
  static ProfileSave save(const std::string& name) {
    ProfileSave s;
    s.name = name;
    s.velocity = 2800.0;
    s.bc = 0.5;
    s.mass = 168.0;
    s.diameter = 0.308;
    s.humidity = 50.0;
    s.altitude = 0.0;
    return s;
  }
  fs::path store() const { return home_ / ".orvane" / "profiles"; }

  fs::path home_;
  std::optional<std::string> old_home_;
};

TEST_F(ProfileHandler, SaveShowListDeleteInBothUnitSystems) {
  auto saved = run(save("p1"));
  ASSERT_TRUE(saved.outcome.ok());
  EXPECT_EQ(*saved.outcome, 0);
  EXPECT_EQ(saved.out, "");
  // A successful save reports on stderr and leaves stdout empty.
  EXPECT_EQ(saved.err, "Profile 'p1' saved to \"" + (store() / "p1.json").string() + "\"\n");

  // A metric save with no temperature or pressure stores 15 °C and 1013.25 hPa, as the show below
  // confirms.
  auto metric = run(save("m1"), UnitSystem::Metric);
  ASSERT_TRUE(metric.outcome.ok());
  auto shown = run(ProfileShow{"m1", {}});
  ASSERT_TRUE(shown.outcome.ok());
  EXPECT_NE(shown.out.find("║  Temperature:         15.0 °C          ║\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("║  Pressure:         1013.25 hPa         ║\n"), std::string::npos);

  auto listed = run(ProfileList{});
  ASSERT_TRUE(listed.outcome.ok());
  EXPECT_NE(listed.out.find("│ m1  "), std::string::npos);
  // The list puts m1 before p1 even though p1 was saved first.
  EXPECT_LT(listed.out.find("│ m1  "), listed.out.find("│ p1  "));

  auto deleted = run(ProfileDelete{"p1", {}});
  ASSERT_TRUE(deleted.outcome.ok());
  EXPECT_EQ(deleted.err, "Profile 'p1' deleted.\n");
  // After a delete, a show of the same name fails with a hint to list the profiles.
  auto missing = run(ProfileShow{"p1", {}});
  ASSERT_FALSE(missing.outcome.ok());
  EXPECT_EQ(missing.outcome.error().debug_form(),
            "\"Profile 'p1' not found. Use 'orvane profile list' to see available profiles.\"");
}

TEST_F(ProfileHandler, RefusalsWriteNothing) {
  ProfileSave hot = save("hot");
  hot.temperature = 500.0;
  // A temperature out of range, an infinite altitude and a name that climbs out of the store are
  // each refused before any file is written.
  auto refused = run(hot);
  ASSERT_FALSE(refused.outcome.ok());
  EXPECT_EQ(refused.outcome.error().debug_form(),
            "\"--temperature 500 F is out of range (expected ~-148..392 F for imperial units)\"");
  ProfileSave infinite = save("inf");
  infinite.altitude = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(run(infinite).outcome.ok());
  EXPECT_FALSE(run(save("../escape")).outcome.ok());
  EXPECT_FALSE(fs::exists(store() / "hot.json"));
  EXPECT_FALSE(fs::exists(store() / "inf.json"));
  EXPECT_FALSE(fs::exists(home_ / ".orvane" / "escape.json"));

  // A missing import file fails with the OS error text, prints nothing and leaves the store empty.
  auto imported = run(ProfileImport{home_ / "rifle.a7p", std::nullopt, false, false, {}});
  ASSERT_FALSE(imported.outcome.ok());
  EXPECT_EQ(imported.outcome.error().debug_form(),
            "\"cannot read " + (home_ / "rifle.a7p").string() + ": No such file or directory (os error 2)\"");
  EXPECT_EQ(imported.out, "");
  EXPECT_TRUE(!fs::exists(store()) || fs::is_empty(store()));
}

// Twenty thousand BC rows make a file the store could not load again: the
// import refuses it before its report, dry run or not, and stores nothing.
TEST_F(ProfileHandler, AnImportTooLargeToLoadAgainIsRefused) {
  std::string profile = testing::a7p::base_profile("rows") + testing::a7p::varint_field(24, 0);
  // Adds 20000 coefficient rows, with values cycling so the rows are not all alike.
  for (int i = 0; i < 20000; ++i) profile += testing::a7p::coef_row(4501 + i % 1000, 8001 - i % 5000);
  const fs::path file = home_ / "rows.a7p";
  std::ofstream(file, std::ios::binary) << testing::a7p::file_of_profile(profile);
  // A dry run is refused with the same message as a real import, and neither prints a report.
  for (const bool dry_run : {true, false}) {
    SCOPED_TRACE(dry_run ? "dry run" : "import");
    auto imported = run(ProfileImport{file, std::nullopt, dry_run, false, {}});
    ASSERT_FALSE(imported.outcome.ok());
    const std::string message = imported.outcome.error().debug_form();
    EXPECT_EQ(message.rfind("\"Profile 'rows' cannot be saved: its file would be ", 0), 0u) << message;
    EXPECT_NE(message.find(" bytes, more than the 1048576 bytes a saved profile may have\""), std::string::npos)
        << message;
    EXPECT_EQ(imported.out, "");
  }
  EXPECT_TRUE(!fs::exists(store()) || fs::is_empty(store()));
}

}  // namespace
}  // namespace orvane::cli
