/*
 * Tests of the profile sub-commands run the program end to end: each test gets one temporary home
 * from the fixture, runs the binary through run_orvane once or several times in that home, and
 * checks the exit status, the exact text on standard output and standard error, and the files left
 * in the profile store under .orvane/profiles. Steps within one test share that home, so a profile
 * saved early is what later show, list and delete calls see. Import tests build .a7p files with
 * the a7p writer helpers, and refusal tests compare directory trees before and after to show
 * nothing was written.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/a7p_writer.h"
#include "support/engine_fixtures.h"
#include "support/run_orvane.h"
#include "support/shell.h"

namespace orvane::testing {
namespace {
namespace fs = std::filesystem;

// Every file below a directory, relative to it.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  // The recursive walk yields directories as well as files, so a subfolder shows up as its own
  // entry beside the files inside it; a root that does not exist makes the iterator throw.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    out.push_back(fs::relative(entry.path(), root).string());
  }
  // Directory iteration order is unspecified, so the list is sorted before tests compare it with a
  // literal vector.
  std::sort(out.begin(), out.end());
  return out;
}

// Each test constructs a fresh home_ before its body runs, and every run() call passes that same
// home, so all state a test builds lives there and disappears with the fixture.
class ProfileCommands : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) { return run_orvane(home_, args); }
  // The store path is worked out here from the home; tests use it to check files the program
  // should or should not have written.
  fs::path store() const { return home_.path() / ".orvane" / "profiles"; }

  TempHome home_;
};

TEST_F(ProfileCommands, ImperialSaveListShowDelete) {
  auto saved = run({"profile", "save", "p1", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, "");
  EXPECT_EQ(saved.err, "Profile 'p1' saved to \"" + (store() / "p1.json").string() + "\"\n");
  const std::string file = read_file(store() / "p1.json");
  // rfind(text, 0) == 0 is a starts-with test: the file must open with exactly these fields in
  // this order, including the defaults G1 and a null twist_rate.
  EXPECT_EQ(file.rfind("{\n  \"name\": \"p1\",\n  \"velocity\": 2800.0,\n  \"bc\": 0.5,\n  \"mass\": 168.0,\n"
                      "  \"diameter\": 0.308,\n  \"drag_model\": \"G1\",\n  \"twist_rate\": null,\n",
                      0),
            0u)
      << file;
  // A find rather than a prefix match, because the created timestamp that follows differs on every
  // run; the match stops at its opening quote.
  EXPECT_NE(file.find("  \"units\": \"imperial\",\n  \"temperature\": 59.0,\n  \"pressure\": 29.92,\n"
                      "  \"humidity\": 50.0,\n  \"altitude\": 0.0,\n  \"bullet_name\": null,\n  \"created\": \""),
            std::string::npos)
      << file;
  // The saved JSON ends with the closing brace and no trailing newline.
  EXPECT_EQ(file.back(), '}');

  auto listed = run({"profile", "list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("│ p1                 │   2800 │ 0.500 │  168.0 │    0.308 │ G1       │\n"),
            std::string::npos)
      << listed.out;

  auto shown = run({"profile", "show", "p1"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("║  Velocity:          2800.0 fps         ║\n"), std::string::npos) << shown.out;
  // 59.0 °F was never given on the command line; it is the imperial default temperature that was
  // stored.
  EXPECT_NE(shown.out.find("║  Temperature:         59.0 °F          ║\n"), std::string::npos);

  auto deleted = run({"profile", "delete", "p1"});
  ASSERT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_EQ(deleted.out, "");
  EXPECT_EQ(deleted.err, "Profile 'p1' deleted.\n");
  EXPECT_FALSE(fs::exists(store() / "p1.json"));

  // After deletion, show and delete both fail with status 1, but with different messages: only
  // show suggests the list command.
  auto gone = run({"profile", "show", "p1"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "Error: \"Profile 'p1' not found. Use 'orvane profile list' to see available profiles.\"\n");
  auto gone_delete = run({"profile", "delete", "p1"});
  EXPECT_EQ(gone_delete.status, 1);
  EXPECT_EQ(gone_delete.err, "Error: \"Profile 'p1' not found.\"\n");

  // An empty store is not an error: the hint goes to standard output and the status is 0.
  auto empty = run({"profile", "list"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "No saved profiles. Use 'orvane profile save <name> ...' to create one.\n");
}

TEST_F(ProfileCommands, MetricSaveKeepsNumbersAndMetricDefaults) {
  // The --units option comes before the sub-command; the lowercase g7 is stored as G7, and
  // --twist-right false is later shown as Left.
  auto saved = run({"--units", "metric", "profile", "save", "m1", "-v", "850", "-b", "0.25", "-m", "10.9", "-d",
                    "7.82", "--drag-model", "g7", "--twist-right", "false", "--temperature", "100"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  const std::string file = read_file(store() / "m1.json");
  for (const char* part : {"\"velocity\": 850.0,", "\"drag_model\": \"G7\",", "\"units\": \"metric\",",
                           "\"temperature\": 100.0,", "\"pressure\": 1013.25,", "\"twist_right\": false\n}"}) {
    EXPECT_NE(file.find(part), std::string::npos) << part << "\n" << file;
  }
  auto shown = run({"profile", "show", "m1"});
  ASSERT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("║  Velocity:           850.0 m/s         ║\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("║  Twist:               Left             ║\n"), std::string::npos);
  EXPECT_NE(shown.out.find("║  Pressure:         1013.25 hPa         ║\n"), std::string::npos);
}

TEST_F(ProfileCommands, OutOfRangeAtmosphereWritesNothing) {
  // 1013 is given while the units are imperial, so it is checked against the inHg range of about 8
  // to 33 and refused.
  auto refused = run({"profile", "save", "p", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308", "--pressure",
                      "1013"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Error: \"--pressure 1013 inHg is out of range (expected ~8..33 inHg for imperial units)\"\n");
  EXPECT_FALSE(fs::exists(store() / "p.json"));
}

TEST_F(ProfileCommands, HostileNamesLeaveTheFileSystemUntouched) {
  // A decoy beside the store: the name "../../x" would resolve from .orvane/profiles up to
  // home/x.json, so its content must still read "keep" afterwards.
  std::ofstream(home_.path() / "x.json") << "keep";
  const auto before = tree(home_.path());
  // The error text is checked only for non-empty names; the empty name just has to fail.
  for (const std::string name : {"../x", "../../x", "/tmp/orvane-hostile-x", "", ".", ".."}) {
    auto saved = run({"profile", "save", name, "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"});
    EXPECT_NE(saved.status, 0) << name;
    if (!name.empty()) {
      EXPECT_EQ(saved.err.rfind("Error: \"Invalid profile name ", 0), 0u) << saved.err;
    }
    EXPECT_NE(run({"profile", "show", name}).status, 0) << name;
    EXPECT_NE(run({"profile", "delete", name}).status, 0) << name;
  }
  EXPECT_EQ(tree(home_.path()), before);
  EXPECT_EQ(read_file(home_.path() / "x.json"), "keep");
  // The absolute name would otherwise have created a file outside the home.
  EXPECT_FALSE(fs::exists("/tmp/orvane-hostile-x.json"));
}

TEST_F(ProfileCommands, NonFiniteValueIsRefusedAndTheSavedProfileKept) {
  ASSERT_EQ(run({"profile", "save", "p", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"}).status, 0);
  const std::string before = read_file(store() / "p.json");
  // The second save of the same name carries an infinite altitude; the check that follows shows
  // the refusal leaves the earlier file byte for byte as it was.
  auto refused = run({"profile", "save", "p", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308", "--altitude=inf"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("altitude"), std::string::npos) << refused.err;
  EXPECT_EQ(read_file(store() / "p.json"), before);
  EXPECT_EQ(run({"profile", "show", "p"}).status, 0);
}

// One import scenario: the bytes of the input file, extra options, the expected status, pieces
// that standard output must contain, all of standard error, and the sorted relative paths in the
// store afterwards.
struct ImportCase {
  const char* name;
  std::string file_bytes;  // written to rifle.a7p in the home directory
  std::vector<std::string> options;
  int status;
  std::vector<std::string> out_has;
  std::string err;  // the whole of standard error
  std::vector<std::string> stored;  // the store's files afterwards
};

TEST_F(ProfileCommands, ImportKeyLinesStatusesAndStoredFiles) {
  namespace w = a7p;
  const std::string g1 = w::file_of_profile(w::g1_profile());
  const std::string payload = w::payload_of(w::g1_profile());
  // A 32-character sum put in front of a valid payload; the file holds it in uppercase, while the
  // expected message shows it in lowercase next to the payload's real MD5.
  const std::string wrong_sum = "0123456789ABCDEF0123456789ABCDEF";
  const std::string mismatch = "checksum mismatch (file says 0123456789abcdef0123456789abcdef, payload hashes to " +
                               w::md5_hex(payload) + ")";
  const std::string g1_json = ".308 Win_168gr.json";
  // A file of exactly 1 MiB: the sample with a long unknown payload field.
  std::string padding_field = w::bytes_field(2, std::string(1024 * 1024 - 32 - payload.size() - 4, 'x'));
  // Worked size: the padding string is 1048576 - 32 - payload size - 4 bytes long; the 32 leaves
  // room for the checksum prefix and the 4 for the field's tag byte and three-byte length, so the
  // whole file is exactly 1048576 bytes.
  const std::string one_mib = w::file_of_payload(payload + padding_field);
  // A case with an empty stored list expects the store to stay empty, which covers every dry run
  // and every refusal.
  const ImportCase cases[] = {
      {"G1 file",
       g1,
       {},
       0,
       {"Imported fields:\n  SOURCE (.a7p)  ", "\n  coef_rows[fastest]               BC 0.450 @ 800 m/s ",
        "\nNOT imported (no destination in the profile store):\n",
        "\n\nSaved profile '.308 Win_168gr' -> " + (store() / g1_json).string() + "\n"},
       "",
       {g1_json}},
      {"dry run with a name that needs sanitizing",
       g1,
       {"--name", "My Rifle #2", "--dry-run"},
       0,
       {"note: profile name sanitized to 'My Rifle _2' for the profile store\nImported fields:\n",
        "My Rifle _2            name\n", "\n\nDry run — nothing saved.\n"},
       "",
       {}},
      {"empty name", g1, {"--name", ""}, 0,
       {"note: profile name sanitized to 'imported-a7p' for the profile store\n", "Saved profile 'imported-a7p' -> "},
       "", {"imported-a7p.json"}},
      {"checksum mismatch is a warning", wrong_sum + payload, {}, 0,
       {"\nWarnings:\n  ! " + mismatch + " — file may be corrupted\n\nSaved profile "}, "", {g1_json}},
      {"checksum mismatch under --strict", wrong_sum + payload, {"--strict", "--dry-run"}, 1, {},
       "Error: \"" + mismatch + " — refusing under --strict\"\n", {}},
      {"too short", std::string(31, 'a'), {}, 1, {},
       "Error: \"not a usable .a7p file: file too short to be a .a7p (needs 32-byte checksum prefix)\"\n", {}},
      {"truncated payload", g1.substr(0, g1.size() - 3), {}, 1, {},
       "Error: \"not a usable .a7p file: malformed protobuf payload: input truncated mid-field\"\n", {}},
      {"unknown BC type", w::file_of_profile(w::base_profile() + w::varint_field(24, 9) + w::coef_row(1, 1)), {}, 1, {},
       "Error: \"unknown bc_type 9 — file newer than this importer\"\n", {}},
      {"exactly 1 MiB is read", one_mib, {"--name", "big"}, 0, {"  Payload field #2  "}, "", {"big.json"}},
      {"one byte more is refused unread", one_mib + "x", {}, 1, {},
       "Error: \"cannot read " + (home_.path() / "rifle.a7p").string() + ": '" + (home_.path() / "rifle.a7p").string() +
           "' is larger than 1048576 bytes\"\n",
       {}},
      // "." passes sanitizing but not the store: refused before any output,
      // and a dry run agrees with the real import.
      {"a file named \".\"", w::file_of_profile(w::base_profile(".") + w::coef_row(4500, 8000)), {"--dry-run"}, 1,
       {}, "Error: \"Invalid profile name \\\".\\\": \\\".\\\" and \\\"..\\\" are not names\"\n", {}},
      {"a --name that sanitizes to \"..\"", g1, {"--name", " .. "}, 1, {},
       "Error: \"Invalid profile name \\\"..\\\": \\\".\\\" and \\\"..\\\" are not names\"\n", {}},
  };
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying and recreating the store makes each case's stored list reflect that case alone, not
    // files left by earlier cases.
    fs::remove_all(store());
    fs::create_directories(store());
    write_file(home_.path() / "rifle.a7p", c.file_bytes);
    std::vector<std::string> args = {"profile", "import", (home_.path() / "rifle.a7p").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    for (const auto& text : c.out_has) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    // A failed import must print nothing on standard output, so a refusal can never come after a
    // partial report.
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    }
    // The whole store is compared, so an unexpected extra file fails the case just as a missing
    // one does.
    EXPECT_EQ(tree(store()), c.stored);
  }
}

TEST_F(ProfileCommands, ImportReadErrorsNameThePath) {
  // Three unreadable paths: a file that does not exist, a directory, and a character device that
  // the regular-file check refuses; each message names the path as given.
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {(home_.path() / "missing.a7p").string(), "No such file or directory (os error 2)"},
      {home_.path().string(), "Is a directory (os error 21)"},
      {"/dev/zero", "'/dev/zero' is not a regular file"},
  };
  for (const auto& c : cases) {
    const RunResult r = run({"profile", "import", c.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: \"cannot read " + c.path + ": " + c.reason + "\"\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(ProfileCommands, ImportedCustomProfileShowsItsCurveAndReplacesTheOldOne) {
  const fs::path file = home_.path() / "custom.a7p";
  write_file(file, a7p::file_of_profile(a7p::g1_profile()));
  // A G1 profile is saved first under the same name, so the custom import below has to replace it
  // instead of adding a second file.
  ASSERT_EQ(run({"profile", "import", file.string(), "--name", "rifle"}).status, 0);
  write_file(file, a7p::file_of_profile(a7p::custom_profile()));
  const RunResult imported = run({"profile", "import", file.string(), "--name", "rifle"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("\nWarnings:\n  ! bc_type CUSTOM: no scalar BC applies"), std::string::npos);
  EXPECT_EQ(tree(store()), std::vector<std::string>{"rifle.json"});
  const std::string json = read_file(store() / "rifle.json");
  EXPECT_NE(json.find("\"drag_model\": \"CUSTOM\""), std::string::npos) << json;
  // The custom curve is shown by profile show, but the stored JSON has no bc_segments key.
  EXPECT_EQ(json.find("bc_segments"), std::string::npos) << json;

  const RunResult shown = run({"profile", "show", "rifle"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  for (const char* line : {"║  BC:            not applicable (CUSTOM)║\n", "║  Drag model:        CUSTOM             ║\n",
                           "║  Drag curve:    3 pts, Mach 0.50-2.00  ║\n", "║  Velocity:           800.0 m/s         ║\n"}) {
    EXPECT_NE(shown.out.find(line), std::string::npos) << line << shown.out;
  }
}

TEST_F(ProfileCommands, ControlCharactersFromAFileAreReplacedOnScreenAndKeptOnDisk) {
  const fs::path file = home_.path() / "odd.a7p";
  // The bullet name carries raw ESC and BEL control bytes, and the note carries another ESC.
  const std::string bullet = "SMK\x1b]0;owned\x07 168";
  write_file(file, a7p::file_of_profile(a7p::g1_profile() + a7p::bytes_field(3, bullet) +
                                        a7p::bytes_field(6, "wipe\x1b[2J")));
  const RunResult imported = run({"profile", "import", file.string(), "--name", "odd"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // On screen each control byte becomes U+FFFD, whose UTF-8 form is the three bytes EF BF BD; the
  // other characters stay as they are.
  const std::string shown_bullet = "SMK\xEF\xBF\xBD]0;owned\xEF\xBF\xBD 168";
  EXPECT_EQ(imported.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(imported.out.find('\x07'), std::string::npos);
  EXPECT_NE(imported.out.find("  bullet_name                      " + shown_bullet), std::string::npos) << imported.out;
  EXPECT_NE(imported.out.find("  user_note                        \"wipe\xEF\xBF\xBD[2J\"\n"), std::string::npos);
  EXPECT_NE(read_file(store() / "odd.json").find("\"bullet_name\": \"SMK\\u001b]0;owned\\u0007 168\""),
            std::string::npos)
      << read_file(store() / "odd.json");
  const RunResult shown = run({"profile", "show", "odd"});
  ASSERT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
  EXPECT_NE(shown.out.find("║  Bullet:        " + shown_bullet), std::string::npos) << shown.out;
}

// Both streams into one file: the stop comes after the report the command
// printed before it, not first.
TEST_F(ProfileCommands, StopFollowsTheReportInOneFile) {
  write_file(home_.path() / "rifle.a7p", a7p::file_of_profile(a7p::g1_profile()));
  // A plain file sits where the store folder belongs, so the import reads and reports the profile
  // and then fails when it tries to save.
  write_file(store(), "a plain file where the store folder belongs");
  const std::string home = home_.path().string();
  // The shell sends both streams into one file, so their order in both.txt is the order in which
  // the program wrote them.
  const ShellRun run = run_shell("cd '" + home + "' && HOME='" + home + "' XDG_CACHE_HOME='" + home + "/.cache' '" +
                                 orvane_binary() + "' profile import rifle.a7p > both.txt 2>&1");
  EXPECT_EQ(run.status, 1) << run.out;
  const std::string both = read_file(home_.path() / "both.txt");
  const std::size_t report = both.find("Imported fields:");
  const std::size_t stop = both.find("Error: ");
  ASSERT_NE(report, std::string::npos) << both;
  ASSERT_NE(stop, std::string::npos) << both;
  EXPECT_LT(report, stop) << both;
  // The first newline after the stop is the file's last character, so nothing follows the error
  // line.
  EXPECT_EQ(both.find('\n', stop), both.size() - 1) << "the stop is the last line\n" << both;
}

// What the profile handler prints, stores and stops with, one step after
// another in one home, in both unit systems.
TEST_F(ProfileCommands, SaveShowListDeleteInBothUnitSystems) {
  const std::vector<std::string> p1 = {"profile", "save", "p1", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"};
  auto saved = run(p1);
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, "");
  EXPECT_EQ(saved.err, "Profile 'p1' saved to \"" + (store() / "p1.json").string() + "\"\n");

  auto metric = run({"-u", "metric", "profile", "save", "m1", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"});
  ASSERT_EQ(metric.status, 0) << metric.err;
  auto shown = run({"profile", "show", "m1"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("║  Temperature:         15.0 °C          ║\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("║  Pressure:         1013.25 hPa         ║\n"), std::string::npos);

  auto listed = run({"profile", "list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("│ m1  "), std::string::npos);
  // The list is expected to show the m1 row before the p1 row, even though p1 was saved first.
  EXPECT_LT(listed.out.find("│ m1  "), listed.out.find("│ p1  "));

  auto deleted = run({"profile", "delete", "p1"});
  ASSERT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_EQ(deleted.err, "Profile 'p1' deleted.\n");
  auto missing = run({"profile", "show", "p1"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Error: \"Profile 'p1' not found. Use 'orvane profile list' to see available profiles.\"\n");
}

TEST_F(ProfileCommands, RefusalsWriteNothing) {
  // The empty name at index 2 is only a placeholder; named() puts the real name there and appends
  // any extra options.
  const std::vector<std::string> save = {"profile", "save", "", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"};
  auto named = [&save](const std::string& name, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = save;
    args[2] = name;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  auto refused = run(named("hot", {"--temperature", "500"}));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "Error: \"--temperature 500 F is out of range (expected ~-148..392 F for imperial units)\"\n");
  EXPECT_EQ(run(named("inf", {"--altitude=inf"})).status, 1);
  EXPECT_EQ(run(named("../escape")).status, 1);
  EXPECT_FALSE(fs::exists(store() / "hot.json"));
  EXPECT_FALSE(fs::exists(store() / "inf.json"));
  // "../escape" would resolve from the profiles folder up to .orvane/escape.json.
  EXPECT_FALSE(fs::exists(home_.path() / ".orvane" / "escape.json"));

  auto imported = run({"profile", "import", (home_.path() / "rifle.a7p").string()});
  EXPECT_EQ(imported.status, 1);
  EXPECT_EQ(imported.err, "Error: \"cannot read " + (home_.path() / "rifle.a7p").string() +
                              ": No such file or directory (os error 2)\"\n");
  EXPECT_EQ(imported.out, "");
  // No save succeeded, so the store may never have been created; either an absent store or an
  // empty one passes.
  EXPECT_TRUE(!fs::exists(store()) || fs::is_empty(store()));
}

// Twenty thousand BC rows make a file the store could not load again: the
// import prints its report, then refuses, dry run or not, and stores nothing.
TEST_F(ProfileCommands, AnImportTooLargeToLoadAgainIsRefused) {
  // Field 24 set to 0 picks a BC type that, unlike the 9 refused above, the importer accepts.
  std::string profile = a7p::base_profile("rows") + a7p::varint_field(24, 0);
  // Worked values: row speeds cycle through 4501..5500 and second values fall from 8001 to 3002,
  // repeating over 20000 rows.
  for (int i = 0; i < 20000; ++i) profile += a7p::coef_row(4501 + i % 1000, 8001 - i % 5000);
  const fs::path file = home_.path() / "rows.a7p";
  write_file(file, a7p::file_of_profile(profile));
  // Both runs must fail the same way; only the dry run's report ends with the nothing-saved line
  // before the error.
  for (const bool dry_run : {true, false}) {
    SCOPED_TRACE(dry_run ? "dry run" : "import");
    std::vector<std::string> args = {"profile", "import", file.string()};
    if (dry_run) args.push_back("--dry-run");
    auto imported = run(args);
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err.rfind("Error: \"Profile 'rows' cannot be saved: its file would be ", 0), 0u) << imported.err;
    EXPECT_NE(imported.err.find(" bytes, more than the 1048576 bytes a saved profile may have\"\n"), std::string::npos)
        << imported.err;
    EXPECT_EQ(imported.out.rfind("Imported fields:\n", 0), 0u) << imported.out;
    EXPECT_EQ(imported.out.ends_with("\n\nDry run — nothing saved.\n"), dry_run) << imported.out;
    EXPECT_EQ(imported.out.find("Saved profile"), std::string::npos);
  }
  EXPECT_TRUE(!fs::exists(store()) || fs::is_empty(store()));
}

}  // namespace
}  // namespace orvane::testing
