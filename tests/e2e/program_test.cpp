// The program entry as a whole: streams and statuses of the outcomes that do
// not belong to one command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_fixtures.h"
#include "support/run_orvane.h"
#include "support/shell.h"

namespace orvane::testing {
namespace {

TEST(Program, AloneShowsTheRootHelpOnStandardErrorWithStatusTwo) {
  TempHome home;
  RunResult r = run_orvane(home, {}, {.stdin_text = "ignored"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Usage: orvane"), std::string::npos) << r.err;
}

TEST(Program, VersionLineOnStandardOutput) {
  TempHome home;
  for (const char* flag : {"--version", "-V"}) {
    RunResult r = run_orvane(home, {flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "orvane 0.25.0\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(Program, HelpListsTheCommandsInDeclarationOrderThenHelp) {
  TempHome home;
  RunResult r = run_orvane(home, {"help"});
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> order = {
      "solve-json", "mcp",  "trajectory", "monte-carlo", "zero",      "estimate-bc", "generate-bc-segments",
      "true-velocity", "mpbr", "come-ups", "lead",       "wind-card", "stability",   "range-table",
      "profile",    "completions", "help"};
  std::size_t previous = 0;
  for (const std::string& name : order) {
    const std::size_t at = r.out.find("\n  " + name + " ");
    ASSERT_NE(at, std::string::npos) << name << "\n" << r.out;
    EXPECT_GT(at, previous) << name;
    previous = at;
  }
}

// A container run with a user id that the user database does not know and
// no HOME: the commands that need the home directory say that there is none,
// and the dope card's font lookup goes on without it. Switching to such a
// user needs root.
TEST(Program, UnknownUserWithoutHomeGetsMessagesNotACrash) {
  if (::geteuid() != 0) GTEST_SKIP() << "switching to an unknown user id needs root";
  const std::string setpriv = run_shell("command -v setpriv", false).out;
  if (setpriv.empty()) GTEST_SKIP() << "setpriv missing";
  TempHome place;
  namespace fs = std::filesystem;
  // Everything the unknown user touches is open to every user.
  fs::permissions(place.path(), fs::perms::all);
  const fs::path program = place.path() / "orvane";
  fs::copy_file(orvane_binary(), program);
  fs::permissions(program, fs::perms(0755));
  const std::string as_unknown_user = "cd '" + place.path().string() + "' && env -i " +
                                      setpriv.substr(0, setpriv.find('\n')) +
                                      " --reuid=54321 --regid=54321 --clear-groups ./orvane ";
  const std::string load = "trajectory -v 2700 -b 0.475 -m 175 -d 0.308 ";
  struct Case {
    std::string args;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"profile list", 1, "Error: \"Could not determine home directory\"\n"},
      {load + "--saved-profile x", 1, "Error loading saved profile: Could not determine home directory\n"},
      {load + "--sample-trajectory -o pdf --output-file card.pdf", 0, "PDF dope card written to: card.pdf\n"},
  };
  for (const Case& c : cases) {
    ShellRun run = run_shell(as_unknown_user + c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_EQ(run.out.rfind(c.output, 0), 0u) << c.args << "\n" << run.out;
  }
  EXPECT_TRUE(fs::is_regular_file(place.path() / "card.pdf"));
}

// Text from files and from the command line, quoted in a message or a
// table on either stream, reaches the terminal only as text: a screen
// clear, a colour, a C1 control, a bidirectional isolate and a bell all
// show as U+FFFD.
TEST(Program, OutsideTextReachesNeitherStreamRaw) {
  const std::string hostile = "\x1b[2J\x1b[31m\xc2\x9bX\u2067Y\a";
  const std::string hostile_json = "\\u001b[2J\\u001b[31m\\u009bX\u2067Y\\u0007";
  TempHome home;
  const std::filesystem::path dir = home.path();
  const std::filesystem::path store = dir / ".orvane" / "profiles";
  const std::vector<std::string> load = {"-v", "2700", "-b", "0.475", "-m", "175", "-d", "0.308"};
  for (const char* name : {"hand", "units"}) {
    std::vector<std::string> save = {"profile", "save", name};
    save.insert(save.end(), load.begin(), load.end());
    ASSERT_EQ(run_orvane(home, save).status, 0);
  }
  const auto replace_in_file = [](const std::filesystem::path& file, const std::string& from, const std::string& to) {
    std::string text = read_file(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    write_file(file, text.replace(at, from.size(), to));
  };
  replace_in_file(store / "hand.json", "\"name\": \"hand\"", "\"name\": \"hand" + hostile_json + "\"");
  replace_in_file(store / "units.json", "\"units\": \"imperial\"", "\"units\": \"si" + hostile_json + "\"");
  write_file(dir / "deck.csv", "mach,cd\n0.5,0.2\n" + hostile + ",0.3\n");
  write_file(dir / "rows.csv", "NAME,VELOCITY\nrifle,2600\n");

  const auto trajectory = [&load](std::vector<std::string> extra) {
    std::vector<std::string> args = {"trajectory", "--max-range", "100"};
    args.insert(args.end(), load.begin(), load.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  struct Case {
    std::string source;
    std::vector<std::string> args;
    std::string quoted_in;  // a piece of the line that quotes the text
  };
  const Case cases[] = {
      {"saved profile name", trajectory({"--saved-profile", "hand"}), "Loaded saved profile 'hand"},
      {"saved profile units", trajectory({"--saved-profile", "units"}), "unsupported units 'si"},
      {"drag deck line", trajectory({"--drag-table", "deck.csv"}), "from line 3: "},
      {"CSV row name", trajectory({"--profile", "rows.csv", "--profile-row", hostile}), "Row '"},
      {"--profile path", trajectory({"--profile", "x" + hostile + ".csv", "--profile-row", "rifle"}), "'x"},
      {"--drag-table path", trajectory({"--drag-table", "x" + hostile + ".csv"}), "could not read drag table x"},
      {"--bc-table path", trajectory({"--bc-table", "x" + hostile + ".bin"}), "'x"},
      {"enumerated option", {"trajectory", "--output", hostile}, "invalid value '"},
      {"enumerated option", {"trajectory", "--drag-model", hostile}, "invalid value '"},
      {"profile save name", {"profile", "save", hostile, "-v", "2700", "-b", "0.5", "-m", "175", "-d", "0.308"},
       "Invalid profile name"},
      {"profile save name", {"profile", "save", "X\u2067Y", "-v", "2700", "-b", "0.5", "-m", "175", "-d", "0.308"},
       "Profile 'X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const RunResult r = run_orvane(home, c.args);
    for (const std::string& stream : {r.out, r.err}) {
      for (const std::string raw : {"\x1b", "\a", "\xc2\x9b", "\u2067"}) {
        EXPECT_EQ(stream.find(raw), std::string::npos) << stream;
      }
    }
    EXPECT_NE((r.out + r.err).find("\xef\xbf\xbd"), std::string::npos) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.quoted_in), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
}  // namespace orvane::testing
