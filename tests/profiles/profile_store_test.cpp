/*
 * Tests the profile store under HOME/.orvane/profiles: saving, loading, listing and deleting, unit
 * conversion on load, name checks, and how pipes, links, oversized files and failed writes are
 * handled. The fixture points HOME at a fresh temporary directory for each test, so every store
 * call starts from an empty home. Profiles come from a helper that sets only the required fields.
 * Some tests change the umask or lower the file-size limit in a forked child, and each checks that
 * a refused or failed save leaves the existing file untouched.
 */
#include "profiles/profile_store.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/fifo_watchdog.h"

namespace orvane::profiles {
namespace {
namespace fs = std::filesystem;

// Points HOME at a fresh directory for the test's lifetime.
class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    home_ = fs::temp_directory_path() / ("orvane-store-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(home_);
    const char* old = std::getenv("HOME");
    // Remembers the caller's HOME so TearDown can put it back for later tests.
    if (old) old_home_ = old;
    ::setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (old_home_) ::setenv("HOME", old_home_->c_str(), 1);
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  fs::path store() const { return home_ / ".orvane" / "profiles"; }
  void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static ProfileData profile(const std::string& name) {
    ProfileData p;
    p.name = name;
    p.velocity = 2500.0;
    p.bc = 0.5;
    p.mass = 168.0;
    p.diameter = 0.308;
    p.drag_model = "G1";
    return p;
  }

  fs::path home_;
  std::optional<std::string> old_home_;
};

// Listing creates the store directory when it is missing and returns an empty list.
TEST_F(ProfileStoreTest, ListOnAnEmptyHomeCreatesTheStore) {
  auto profiles = list_profiles();
  ASSERT_TRUE(profiles.ok()) << profiles.error();
  EXPECT_TRUE(profiles->empty());
  EXPECT_TRUE(fs::is_directory(store()));
}

// Saving an existing name replaces its file, named name + ".json". The list is in byte order, so
// "B" sorts before "a", and names differing only by case are separate profiles. After the delete
// exactly three .json files remain, so saving leaves no temporary files.
TEST_F(ProfileStoreTest, SaveLoadListDeleteRoundTrip) {
  for (const char* name : {"b", "B", "ab", "a"}) ASSERT_TRUE(save_profile(profile(name)).ok());
  auto path = save_profile(profile("a"));  // replaces without a question
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(*path, store() / "a.json");

  auto loaded = load_profile("ab");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(*loaded, profile("ab"));

  auto listed = list_profiles();
  ASSERT_TRUE(listed.ok());
  std::vector<std::string> names;
  for (const auto& p : *listed) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "b"}));

  ASSERT_TRUE(delete_profile("ab").ok());
  EXPECT_FALSE(fs::exists(store() / "ab.json"));
  // Only profile files are left behind: no temporary files.
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(store())) {
    EXPECT_EQ(entry.path().extension(), ".json") << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 3u);
}

// Loading with conversion reports a missing profile with the same text as a plain load.
TEST_F(ProfileStoreTest, MissingProfilesGiveTheirMessages) {
  auto loaded = load_profile("Nope");
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "Profile 'Nope' not found. Use 'orvane profile list' to see available profiles.");
  auto converted = load_profile_for_units("Nope", base::UnitSystem::Metric);
  EXPECT_EQ(converted.error(), loaded.error());
  auto deleted = delete_profile("Nope");
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error(), "Profile 'Nope' not found.");
}

// Listing keeps only regular files ending in lower-case ".json" that read as complete profiles. A
// bare ".json" has no extension, and a missing bc, invalid UTF-8 or a directory are skipped. The
// name shown is the one inside the file.
TEST_F(ProfileStoreTest, ListingSkipsWhatIsNotAReadableProfile) {
  ASSERT_TRUE(save_profile(profile("good")).ok());
  const std::string valid = R"({"name": "x", "velocity": 1, "bc": 1, "mass": 1, "diameter": 1, "drag_model": "G1"})";
  write_file(store() / "other.txt", valid);
  write_file(store() / "caps.JSON", valid);
  write_file(store() / ".json", valid);
  write_file(store() / "broken.json", "{\"name\": ");
  write_file(store() / "nobc.json", R"({"name": "x", "velocity": 1, "mass": 1, "diameter": 1, "drag_model": "G1"})");
  write_file(store() / "latin1.json", "{\"name\": \"caf\xE9\", \"velocity\": 1}");
  fs::create_directories(store() / "dir.json");
  write_file(store() / "renamed.json", R"({"name": "inside", "velocity": 1, "bc": 1, "mass": 1, "diameter": 1, "drag_model": "G7"})");

  auto listed = list_profiles();
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].name, "good");
  EXPECT_EQ((*listed)[1].name, "inside");

  // A file is looked up by its file name, not by the name it holds.
  EXPECT_FALSE(load_profile("inside").ok());
  EXPECT_EQ(load_profile("renamed")->drag_model, "G7");
  // Broken files fail to load with the reader's error and can be deleted.
  auto broken = load_profile("broken");
  ASSERT_FALSE(broken.ok());
  // Column 9 is the end of `{"name": `, where input runs out.
  EXPECT_EQ(broken.error(), "EOF while parsing a value at line 1 column 9");
  EXPECT_EQ(load_profile("latin1").error(), "stream did not contain valid UTF-8");
  EXPECT_TRUE(delete_profile("broken").ok());
}

// big.json is one byte over the cap and is left out. fits.json is exactly kMaxProfileFileBytes and
// is listed under the name it holds. The link to the FIFO is refused under its own path, and
// deleting the FIFO works.
TEST_F(ProfileStoreTest, SpecialAndOversizedFilesAreLeftOutOfListsAndRefusedByLoads) {
  ASSERT_TRUE(save_profile(profile("good")).ok());
  // A named pipe would block a plain open forever; a profile padded past the
  // cap would be read whole.
  ASSERT_EQ(::mkfifo((store() / "fifo.json").c_str(), 0600), 0);
  fs::create_symlink("fifo.json", store() / "fifo-link.json");
  const std::string valid = R"({"name": "big", "velocity": 1, "bc": 1, "mass": 1, "diameter": 1, "drag_model": "G1"})";
  write_file(store() / "big.json", valid + std::string(kMaxProfileFileBytes + 1 - valid.size(), ' '));
  write_file(store() / "fits.json", valid + std::string(kMaxProfileFileBytes - valid.size(), ' '));

  auto listed = list_profiles();
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].name, "big");  // the one of exactly 1 MiB, stored as fits.json
  EXPECT_EQ((*listed)[1].name, "good");

  EXPECT_EQ(load_profile("fifo").error(), "'" + (store() / "fifo.json").string() + "' is not a regular file");
  EXPECT_EQ(load_profile_for_units("fifo-link", base::UnitSystem::Metric).error(),
            "'" + (store() / "fifo-link.json").string() + "' is not a regular file");
  EXPECT_EQ(load_profile("big").error(), "'" + (store() / "big.json").string() + "' is larger than 1048576 bytes");
  EXPECT_TRUE(delete_profile("fifo").ok());
}

// Saving through the link replaces the content of its target and keeps the link itself.
TEST_F(ProfileStoreTest, SavingGoesThroughALinkAndKeepsTheFileMode) {
  // A store kept in a dotfiles folder: the profile file is a link.
  write_file(home_ / "dotfiles" / "linked.json", "old");
  fs::create_directories(store());
  fs::create_symlink(home_ / "dotfiles" / "linked.json", store() / "linked.json");
  ASSERT_TRUE(save_profile(profile("linked")).ok());
  EXPECT_TRUE(fs::is_symlink(store() / "linked.json"));
  EXPECT_EQ(load_profile("linked").value(), profile("linked"));

  // Under umask 022 a new file gets 0644, while replacing a file keeps the 0600 it already has.
  const mode_t previous_mask = ::umask(022);
  ASSERT_TRUE(save_profile(profile("fresh")).ok());
  EXPECT_EQ(fs::status(store() / "fresh.json").permissions(), fs::perms(0644));
  fs::permissions(store() / "fresh.json", fs::perms(0600));
  ASSERT_TRUE(save_profile(profile("fresh")).ok());
  EXPECT_EQ(fs::status(store() / "fresh.json").permissions(), fs::perms(0600));
  ::umask(previous_mask);

  // The longest name a file system holds saves: the temporary name is short.
  const std::string longest(255 - 5, 'p');
  ASSERT_TRUE(save_profile(profile(longest)).ok());
  EXPECT_EQ(load_profile(longest).value(), profile(longest));
}

// Metric conversion multiplies in this order: 2500 × 0.3048 = 762, 100 × 0.9144 = 91.44, 59 → 15,
// 29.92 × 33.8639, 10 × 25.4 = 254, 10 × 0.44704 = 4.4704, and 0.308 × 25.4 = 7.8232. Mass is
// checked with EXPECT_EQ against 168 × 6.479891e-5 × 1000, so the order of the factors matters. BC
// segment velocities, humidity and an absent sight height are left as they are.
TEST_F(ProfileStoreTest, LoadForUnitsConvertsInTheFixedOrder) {
  ProfileData imperial = profile("imp");
  imperial.zero_distance = 100.0;
  imperial.temperature = 59.0;
  imperial.twist_rate = 10.0;
  imperial.wind_speed = 10.0;
  imperial.bc_segments = std::vector<ProfileBcSegment>{{0.5, 800.0}};
  imperial.humidity = 35.0;
  ASSERT_TRUE(save_profile(imperial).ok());

  auto metric = load_profile_for_units("imp", base::UnitSystem::Metric);
  ASSERT_TRUE(metric.ok()) << metric.error();
  EXPECT_EQ(metric->units, "metric");
  EXPECT_DOUBLE_EQ(metric->velocity, 762.0);
  EXPECT_DOUBLE_EQ(*metric->zero_distance, 91.44);
  EXPECT_DOUBLE_EQ(metric->temperature, 15.0);
  EXPECT_DOUBLE_EQ(metric->pressure, 29.92 * 33.8639);
  EXPECT_DOUBLE_EQ(*metric->twist_rate, 254.0);
  EXPECT_DOUBLE_EQ(*metric->wind_speed, 4.4704);
  EXPECT_EQ(metric->mass, 168.0 * 6.479891e-5 * 1000.0);
  EXPECT_NEAR(metric->mass, 10.886216880, 1e-9);
  EXPECT_NEAR(metric->diameter, 7.8232, 1e-12);
  EXPECT_EQ(metric->bc_segments, imperial.bc_segments);
  EXPECT_EQ(metric->humidity, 35.0);
  EXPECT_FALSE(metric->sight_height.has_value());

  // Loading into the system a profile already uses returns it unchanged.
  auto same = load_profile_for_units("imp", base::UnitSystem::Imperial);
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(*same, imperial);

  ProfileData hot = profile("hot");
  hot.units = " Metric ";
  hot.temperature = 100.0;
  ASSERT_TRUE(save_profile(hot).ok());
  auto as_imperial = load_profile_for_units("hot", base::UnitSystem::Imperial);
  ASSERT_TRUE(as_imperial.ok());
  EXPECT_EQ(as_imperial->temperature, 212.0);
  EXPECT_EQ(as_imperial->units, "imperial");
  // Metric to imperial divides: 168 × 0.001 / 6.479891e-5, and 100 → 212.
  EXPECT_EQ(as_imperial->mass, 168.0 * 0.001 / 6.479891e-5);
  auto as_metric = load_profile_for_units("hot", base::UnitSystem::Metric);
  ASSERT_TRUE(as_metric.ok());
  EXPECT_EQ(*as_metric, hot);  // units text untouched

  // A plain load accepts any units text. Only conversion refuses it, quoting the units in lower
  // case.
  ProfileData si = profile("si");
  si.units = "SI";
  ASSERT_TRUE(save_profile(si).ok());
  EXPECT_TRUE(load_profile("si").ok());
  EXPECT_EQ(load_profile_for_units("si", base::UnitSystem::Metric).error(),
            "Profile 'si' has unsupported units 'si'; expected 'imperial' or 'metric'");
}

// Every operation refuses names with a slash, backslash, NUL or newline, and also empty, "." and
// "..". The refusal comes before the store directory is created. "..x", blanks, '#', parentheses
// and non-ASCII letters are allowed.
TEST_F(ProfileStoreTest, HostileNamesTouchNothingOutsideTheStore) {
  write_file(home_ / "victim.json", "keep");
  const std::string names[] = {"../victim", "/tmp/x", "", ".", "..", "a\\b", std::string("a\0b", 3), "a\nb",
                               "x/../../victim"};
  for (const std::string& name : names) {
    EXPECT_FALSE(save_profile(profile(name)).ok()) << name;
    EXPECT_FALSE(load_profile(name).ok()) << name;
    EXPECT_FALSE(load_profile_for_units(name, base::UnitSystem::Imperial).ok()) << name;
    EXPECT_FALSE(delete_profile(name).ok()) << name;
  }
  EXPECT_TRUE(fs::exists(home_ / "victim.json"));
  EXPECT_FALSE(fs::exists(home_ / ".orvane")) << "the store is not even looked up for a refused name";
  EXPECT_EQ(check_profile_name("../victim").error(),
            "Invalid profile name \"../victim\": a profile name must not contain '/' or '\\'");
  EXPECT_TRUE(check_profile_name("..x").ok());
  EXPECT_TRUE(check_profile_name("My Rifle #2 (é)").ok());
}

// Saving over a FIFO returns an error without waiting, keeps the FIFO and writes no other file
// beside it.
TEST_F(ProfileStoreTest, ANamedPipeInPlaceOfAProfileIsRefusedAndKept) {
  fs::create_directories(store());
  const fs::path pipe = store() / "p.json";
  ASSERT_TRUE(testing::make_fifo(pipe));
  base::Result<fs::path> saved = base::Err("not run");
  EXPECT_TRUE(testing::returns_without_waiting(pipe, [&] { saved = save_profile(profile("p")); }));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "'" + pipe.string() + "' exists and is not a regular file");
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(std::distance(fs::directory_iterator(store()), fs::directory_iterator()), 1);
}

// A record whose file the store would refuse to load (an import of tens of
// thousands of BC rows comes to that) is refused before anything is written.
TEST_F(ProfileStoreTest, ARecordTooLargeToLoadIsNeverSaved) {
  // fixed is the file size with an empty bullet name, and each 'x' adds one byte. cap - fixed + 1
  // of them give 1048577 bytes, which is refused before any write, and one fewer is exactly the
  // cap and saves.
  ProfileData large = profile("large");
  large.bullet_name = "";
  const std::size_t fixed = profile_to_json(large).size();
  large.bullet_name = std::string(kMaxProfileFileBytes - fixed + 1, 'x');
  auto saved = save_profile(large);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Profile 'large' cannot be saved: its file would be 1048577 bytes, more than the "
                           "1048576 bytes a saved profile may have");
  EXPECT_FALSE(fs::exists(store() / "large.json"));

  large.bullet_name->pop_back();
  ASSERT_EQ(profile_to_json(large).size(), kMaxProfileFileBytes);
  ASSERT_TRUE(save_profile(large).ok());
  EXPECT_EQ(load_profile("large").value(), large);
}

// Saves `profile` with files limited to 100 bytes, as on a full disk,
// prints the outcome on standard error and ends the process: 0 when the
// save failed.
[[noreturn]] void save_into_a_full_store(const ProfileData& profile) {
  ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
  // Soft and hard limits of 100 bytes, so the longer profile cannot be written in full.
  const rlimit limit{100, 100};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const auto saved = save_profile(profile);
  std::fputs(saved.ok() ? "saved" : saved.error().c_str(), stderr);
  // _Exit skips destructors and exit handlers in the child. Exit code 0 means the save failed,
  // which is the outcome the test expects.
  std::_Exit(saved.ok() ? 1 : 0);
}

// The limit is lowered in a forked child only.
TEST_F(ProfileStoreTest, ASaveThatRunsOutOfRoomNamesTheFileAndKeepsTheOldOne) {
  ASSERT_TRUE(save_profile(profile("p")).ok());
  const auto before = fs::file_size(store() / "p.json");
  ProfileData longer = profile("p");
  longer.bullet_name = std::string(200, 'b');
  // The child's standard error must match the target file's path with the EFBIG text, with the
  // parentheses escaped for the regex. The parent then finds the old file at its old size and
  // content.
  EXPECT_EXIT(save_into_a_full_store(longer), ::testing::ExitedWithCode(0),
              "'" + (store() / "p.json").string() + "': File too large \\(os error 27\\)");
  EXPECT_EQ(fs::file_size(store() / "p.json"), before);
  EXPECT_EQ(load_profile("p").value(), profile("p"));
}

// A non-finite value fails the save with a message naming the field, and the old file keeps its
// exact bytes.
TEST_F(ProfileStoreTest, NonFiniteRecordIsRefusedAndTheOldFileKept) {
  ASSERT_TRUE(save_profile(profile("p")).ok());
  const std::string before = [&] {
    std::ifstream in(store() / "p.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ProfileData bad = profile("p");
  bad.altitude = std::numeric_limits<double>::infinity();
  auto saved = save_profile(bad);
  ASSERT_FALSE(saved.ok());
  EXPECT_NE(saved.error().find("altitude"), std::string::npos) << saved.error();
  std::ifstream in(store() / "p.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

}  // namespace
}  // namespace orvane::profiles
