// An operating-system error on a file reaches the user with the file's
// path in front of the system's reason, after the message's own prefix:
// saved profiles read, written and deleted, the store's directory, and the
// fonts of the dope card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/run_orvane.h"

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;

// The flags of one complete shot, added to each command that needs a rifle and load, so the run
// gets as far as the file access the case is about.
const std::vector<std::string> kRifle = {"-v", "2600", "-b", "0.243", "--drag-model", "g7",
                                         "-m", "175", "-d", "0.308"};

// Takes the vector by value and appends the rifle flags after the command words, so the subcommand
// and its own options stay at the front.
std::vector<std::string> with_rifle(std::vector<std::string> args) {
  args.insert(args.end(), kRifle.begin(), kRifle.end());
  return args;
}

class FileErrors : public ::testing::Test {
 protected:
  // The saved profiles live under the temporary home; every case builds both its setup and its
  // expected path from this one location.
  fs::path store() const { return home_.path() / ".orvane" / "profiles"; }
  fs::path in_store(const std::string& name) const { return store() / (name + ".json"); }
  // Missing parent directories are created first, so a case can write into a store that does not
  // exist yet.
  void write(const fs::path& path, const std::string& text) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // Permission bits stop only a user without root's privileges: such cases
  // run the program as another user, in a home open to it.
  void open_home_to_everyone() const {
    for (const fs::path& dir : {home_.path(), home_.path() / ".orvane"}) {
      fs::create_directories(dir);
      fs::permissions(dir, fs::perms(0755));
    }
  }

  TempHome home_;
};

TEST_F(FileErrors, TheSystemsReasonComesWithThePath) {
  const std::string saved = "saved";
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::vector<std::string> args;
    bool without_root;
    std::string err;
  };
  // The expected messages show each path in single quotes, ahead of the system's reason.
  const auto quoted = [](const fs::path& path) { return "'" + path.string() + "'"; };
  const std::string is_a_directory = quoted(in_store(saved)) + ": Is a directory (os error 21)";
  const std::string denied = quoted(in_store(saved)) + ": Permission denied (os error 13)";
  const auto directory_as_profile = [&] { fs::create_directories(in_store(saved)); };
  const auto read_only_store = [&] {
    open_home_to_everyone();
    write(in_store(saved), "{}");
    // The store is made read-only after the profile is written. Writing or removing an entry needs
    // write permission on the directory, so both the save case and the delete case are refused
    // here.
    fs::permissions(store(), fs::perms(0555));
  };
  const fs::path font = home_.path() / ".orvane" / "fonts" / "LiberationSans-Regular.ttf";
  const Case cases[] = {
      {"a directory in place of a saved profile, loaded", directory_as_profile,
       with_rifle({"trajectory", "--saved-profile", saved}), false,
       "Error loading saved profile: " + is_a_directory + "\n"},
      {"a directory in place of a saved profile, shown", directory_as_profile, {"profile", "show", saved}, false,
       "Error: \"" + is_a_directory + "\"\n"},
      {"a directory in place of a saved profile, saved over", directory_as_profile,
       with_rifle({"profile", "save", saved}), false, "Error: \"" + is_a_directory + "\"\n"},
      {"an unreadable saved profile",
       [&] {
         open_home_to_everyone();
         write(in_store(saved), "{}");
         // The store stays searchable by the other user, so only the file's own empty permission
         // bits deny the read.
         fs::permissions(store(), fs::perms(0755));
         fs::permissions(in_store(saved), fs::perms::none);
       },
       {"profile", "show", saved}, true, "Error: \"" + denied + "\"\n"},
      {"a profile saved into a read-only store", read_only_store, with_rifle({"profile", "save", saved}), true,
       "Error: \"" + denied + "\"\n"},
      {"a profile deleted from a read-only store", read_only_store, {"profile", "delete", saved}, true,
       "Error: \"" + denied + "\"\n"},
      {"a plain file in place of the store", [&] { write(store(), ""); }, {"profile", "list"}, false,
       "Error: \"" + quoted(store()) + ": Not a directory (os error 20)\"\n"},
      {"an unreadable font",
       [&] {
         open_home_to_everyone();
         write(font, "not a font");
         // The fonts directory stays searchable, so the refusal comes from the font file's own
         // bits and the message names the file.
         fs::permissions(font.parent_path(), fs::perms(0755));
         fs::permissions(font, fs::perms::none);
       },
       with_rifle({"trajectory", "--sample-trajectory", "-o", "pdf", "--output-file", "card.pdf"}), true,
       "Error: \"" + quoted(font) + ": Permission denied (os error 13)\"\n"},
  };
  // All cases share one home, so each pass first undoes whatever the previous setup left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The owner's bits are put back on the home and the store before the removal. A store left at
    // 0555 by the read-only setup would otherwise keep remove_all from deleting its entries.
    fs::permissions(home_.path(), fs::perms::owner_all);
    if (fs::exists(store())) fs::permissions(store(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(home_.path() / ".orvane");
    c.setup();
    RunOptions options;
    options.without_root = c.without_root;
    const RunResult r = run_orvane(home_, c.args, options);
    // The error text is attached, so a wrong status also shows what the program printed.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, c.err);
    // A failed file access must leave standard output empty; the message goes only to standard
    // error.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace orvane::testing
