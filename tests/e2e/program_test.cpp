// The program entry as a whole: streams and statuses of the outcomes that do
// not belong to one command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace orvane::testing
