// `orvane completions SHELL`: the scripts the binary writes, checked by the
// shells themselves.
#include <gtest/gtest.h>


#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_orvane.h"
#include "support/shell.h"

namespace orvane::testing {
namespace {


// Runs completions for the shell and saves stdout as orvane.<shell> inside the temporary home,
// returning that path. Failed checks are only recorded with EXPECT, so callers continue with
// whatever was written.
std::string write_script(const TempHome& home, const std::string& shell) {
  RunResult r = run_orvane(home, {"completions", shell});
  EXPECT_EQ(r.status, 0) << shell << ": " << r.err;
  EXPECT_EQ(r.err, "") << shell;
  EXPECT_NE(r.out.find("orvane"), std::string::npos) << shell;
  const std::string path = (home.path() / ("orvane." + shell)).string();
  std::ofstream(path) << r.out;
  return path;
}

TEST(Completions, AllFiveShellsGetAScriptThatNamesOrvane) {
  TempHome home;
  for (const char* shell : {"bash", "elvish", "fish", "powershell", "zsh"}) {
    RunResult r = run_orvane(home, {"completions", shell});
    EXPECT_EQ(r.status, 0) << shell;
    EXPECT_EQ(r.err, "") << shell;
    // The 500-byte floor rejects an output that is nearly empty but still contains the word
    // orvane.
    EXPECT_GT(r.out.size(), 500u) << shell;
    for (const char* word : {"orvane", "trajectory", "range-table", "completions", "profile", "delete",
                             "--units", "power_law"}) {
      EXPECT_NE(r.out.find(word), std::string::npos) << shell << " lacks " << word;
    }
    // Hidden aliases of values are never offered.
    EXPECT_EQ(r.out.find("exponential"), std::string::npos) << shell;
  }
}

// bash and zsh -n, and fish --no-execute, parse the script without running it. A shell that is not
// installed counts as a failure, not a skip.
TEST(Completions, ScriptsPassTheirShellsSyntaxCheck) {
  TempHome home;
  struct Check {
    const char* shell;
    const char* program;
    const char* command;
  };
  for (const Check& check : {Check{"bash", "bash", "bash -n "}, Check{"zsh", "zsh", "zsh -n "},
                             Check{"fish", "fish", "fish --no-execute "}}) {
    if (!have_program(check.program)) {
      ADD_FAILURE() << check.program << " is not installed (./build.sh test installs it)";
      continue;
    }
    const std::string path = write_script(home, check.shell);
    ShellRun run = run_shell(std::string(check.command) + "'" + path + "'");
    EXPECT_EQ(run.status, 0) << check.shell << ":\n" << run.out;
  }
}

// Loads the bash script and asks its completion function for the words
// offered after `line` (the last word is the one being completed).
std::set<std::string> bash_complete(const std::string& script, const std::vector<std::string>& words) {
  // The driver sources the script, finds the completion function bash registered for orvane, fills
  // the COMP_* variables as bash would, calls the function, and prints COMPREPLY one entry per
  // line.
  std::ostringstream driver;
  driver << "source '" << script << "'\n"
         << "registration=$(complete -p orvane) || exit 3\n"
         << "fn=${registration#*-F }; fn=${fn%% *}\n"
         << "COMP_WORDS=(";
  for (const std::string& w : words) driver << "'" << w << "' ";
  // The last word is the one being completed. For {"orvane", "pro"}, COMP_CWORD is 1, so words
  // must not be empty.
  driver << ")\nCOMP_CWORD=" << words.size() - 1 << "\n"
         << "COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
         << "\"$fn\" orvane \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
         << "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  const std::string driver_path = script + ".driver";
  std::ofstream(driver_path) << driver.str();
  // --norc and --noprofile keep the user's startup files from adding or changing completions.
  ShellRun run = run_shell("bash --norc --noprofile '" + driver_path + "'");
  EXPECT_EQ(run.status, 0) << run.out;
  std::set<std::string> offered;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // Empty lines are skipped, so an empty COMPREPLY gives an empty set.
    if (!line.empty()) offered.insert(line);
  }
  return offered;
}

TEST(Completions, BashCompletesCommandsAndProfileSubcommands) {
  TempHome home;
  const std::string script = write_script(home, "bash");

  // The prefix "pro" must match exactly one command.
  EXPECT_EQ(bash_complete(script, {"orvane", "pro"}), (std::set<std::string>{"profile"}));

  const std::set<std::string> after_profile = bash_complete(script, {"orvane", "profile", ""});
  for (const char* sub : {"save", "import", "list", "show", "delete"}) {
    EXPECT_TRUE(after_profile.count(sub)) << sub;
  }
  // Every offer after profile must be a known subcommand, help, or an option; rfind("-", 0) == 0
  // tests that the word starts with "-".
  for (const std::string& word : after_profile) {
    const bool subcommand = word == "save" || word == "import" || word == "list" || word == "show" ||
                            word == "delete" || word == "help";
    EXPECT_TRUE(subcommand || word.rfind("-", 0) == 0) << "unexpected offer: " << word;
  }

  EXPECT_EQ(bash_complete(script, {"orvane", "trajectory", "--output", ""}),
            (std::set<std::string>{"json", "csv", "table", "pdf"}));
  EXPECT_EQ(bash_complete(script, {"orvane", "-u", "m"}), (std::set<std::string>{"metric"}));
}

TEST(Completions, ScriptNamesOrvaneWhateverTheExecutableIsCalled) {
  TempHome home;
  const std::string renamed = (home.path() / "ballistics-tool").string();
  // A symbolic link with another name invokes the same binary. The generated script must still
  // name orvane and must not use the name it was run under.
  ASSERT_EQ(run_shell("ln -s '" + orvane_binary() + "' '" + renamed + "'").status, 0);
  ShellRun run = run_shell("HOME='" + home.path().string() + "' '" + renamed + "' completions bash");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("orvane"), std::string::npos);
  EXPECT_EQ(run.out.find("ballistics-tool"), std::string::npos);
}

TEST(Completions, AFailedWriteIsAnErrorNotASuccess) {
  // Writes to /dev/full fail with "No space left on device", and the test is skipped where that
  // device does not exist.
  if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempHome home;
  ShellRun run = run_shell("{ HOME='" + home.path().string() + "' '" + orvane_binary() +
                           "' completions bash >/dev/full; }");
  // The failed write must give status 1 and exactly this error line, not a silent success.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Error: \"could not write to standard output: No space left on device\"\n");
}

}  // namespace
}  // namespace orvane::testing
