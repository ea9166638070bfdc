/*
 * Tests the shell completion scripts built by `generate_completions` from the shared test grammar.
 * Scripts are written to temporary files through `ScriptFile` and run through `run_shell`. Bash
 * and fish scripts are driven through their own completion machinery: bash through `COMP_WORDS`
 * and `COMPREPLY`, fish through `complete -C`. The elvish script is edited so that its completer
 * prints plain words. Bash, zsh and fish syntax checks fail the test when the shell is missing,
 * while the fish and elvish behaviour tests and the quoting test skip it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/shell.h"
#include "test_grammar.h"

namespace orvane::args {
namespace {

using testing::test_grammar;
using orvane::testing::have_program;
using orvane::testing::run_shell;
using orvane::testing::ShellRun;

// A script written to a temporary file, removed afterwards.
class ScriptFile {
 public:
  // The name joins the given name, the process id and a counter, so several files live side by
  // side in one temporary directory and test runs in other processes do not collide.
  ScriptFile(const std::string& name, const std::string& text)
      : path_(std::filesystem::temp_directory_path() /
              (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    // The temporary stream is closed at the end of this statement, so the text is flushed before
    // any shell reads the file.
    std::ofstream(path_) << text;
  }
  ~ScriptFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  // Shared by every `ScriptFile` in the process; each constructor takes the next value.
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// Every script is generated for the command name "tool", which the bash and fish helpers below
// depend on, for example the `_tool` function.
std::string script(Shell shell) { return generate_completions(shell, test_grammar(), "tool"); }

// For all five shells, every command, option and value word of the grammar must appear somewhere
// in the script, while hidden aliases must not.
TEST(Completions, EveryShellNamesTheCommandAndOffersThePath) {
  const Shell shells[] = {Shell::Bash, Shell::Elvish, Shell::Fish, Shell::PowerShell, Shell::Zsh};
  for (Shell shell : shells) {
    const std::string s = script(shell);
    SCOPED_TRACE(static_cast<int>(shell));
    EXPECT_NE(s.find("tool"), std::string::npos);
    for (const char* word : {"shoot", "profile", "save", "import", "units", "speed", "json", "metric", "bash",
                             "powershell"})
      EXPECT_NE(s.find(word), std::string::npos) << word;
    // The visible alias of --spread.
    EXPECT_NE(s.find(shell == Shell::Fish ? "-l spr " : "--spr"), std::string::npos);
    // Hidden option aliases and hidden value aliases are never offered.
    for (const char* word : {"cant-angle", "exponential", "power-law"}) EXPECT_EQ(s.find(word), std::string::npos) << word;
  }
  // The name given by the caller, not the tree's own name.
  const std::string renamed = generate_completions(Shell::Bash, test_grammar(), "other");
  // The bash function name is built from the caller's name, `_other`, and the registration
  // disables sorting so candidates keep declaration order.
  EXPECT_NE(renamed.find("complete -F _other -o nosort other"), std::string::npos);
}

TEST(Completions, ScriptsPassTheirShellsSyntaxCheck) {
  struct Check {
    Shell shell;
    const char* program;
    const char* command;
  };
  // Only these three shells offer a no-run parse mode; the command is completed by appending the
  // script path.
  const Check checks[] = {
      {Shell::Bash, "bash", "bash -n "},
      {Shell::Zsh, "zsh", "zsh -n "},
      {Shell::Fish, "fish", "fish --no-execute "},
  };
  for (const Check& c : checks) {
    // A missing shell counts as a failure here, not a skip, so a machine without these shells
    // cannot pass silently.
    if (!have_program(c.program)) {
      ADD_FAILURE() << c.program << " is not installed";
      continue;
    }
    ScriptFile file(c.program, script(c.shell));
    ShellRun r = run_shell(c.command + file.path());
    EXPECT_EQ(r.status, 0) << c.program << ": " << r.out;
  }
}

// Runs the generated bash function on a command line whose last word is the
// one being completed.
std::string bash_complete(const std::string& script_path, const std::string& words) {
  // For "tool pro" this runs `COMP_WORDS=(tool pro)` and `COMP_CWORD=1` before calling `_tool`,
  // then prints the candidates joined by spaces. The whole program sits inside single quotes, so
  // the words use double quotes, as in `""` for an empty last word.
  const std::string program = "source " + script_path +
                              "; COMP_WORDS=(" + words +
                              "); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); _tool; echo \"${COMPREPLY[*]}\"";
  ShellRun r = run_shell("bash -c '" + program + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  // `echo` ends with a newline, which is dropped so the result compares with a plain space-joined
  // list.
  if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

TEST(Completions, BashCompletesThroughTheGeneratedFunction) {
  ScriptFile file("bash", script(Shell::Bash));
  struct Case {
    const char* words;
    const char* expected;
  };
  // Each case pairs a command line with the candidates in the order bash receives them. In
  // "--units = metric" the `=` is its own entry in `COMP_WORDS`. "--speed" takes a free number, so
  // nothing is offered after it.
  const Case cases[] = {
      {"tool pro", "profile"},
      {"tool \"\"", "serve shoot measure profile complete help"},
      {"tool profile \"\"", "save import list help"},
      {"tool -u metric pro", "profile"},
      {"tool --units = metric profile sa", "save"},
      {"tool --u", "--units"},
      {"tool -u \"\"", "metric imperial"},
      {"tool shoot --fo", "--format"},
      {"tool shoot -o \"\"", "json csv table"},
      {"tool shoot --format = j", "json"},
      {"tool shoot --model \"\"", "none power_law"},
      {"tool shoot --plot \"\"", "dots stars"},
      {"tool shoot --speed \"\"", ""},
      {"tool shoot --ca", "--cant"},
      {"tool measure -", "--units --range -h --help"},
      {"tool profile save -", "-m --mass --tilt -u --units -h --help"},
      {"tool help \"\"", "serve shoot measure profile complete"},
      {"tool help profile \"\"", "save import list"},
      {"tool complete \"\"", "bash elvish fish powershell zsh"},
      {"tool complete z", "zsh"},
  };
  for (const Case& c : cases) EXPECT_EQ(bash_complete(file.path(), c.words), c.expected) << c.words;
}

TEST(Completions, BashCompletesFileNamesForPaths) {
  ScriptFile file("bash", script(Shell::Bash));
  const std::string dir = std::filesystem::path(file.path()).parent_path().string();
  const std::string name = std::filesystem::path(file.path()).filename().string();
  // The prefix is the script's own full path less its last two characters, so completing it must
  // fill in the rest from the file system.
  const std::string prefix = dir + "/" + name.substr(0, name.size() - 2);
  EXPECT_EQ(bash_complete(file.path(), "tool shoot --deck " + prefix), file.path());
  EXPECT_EQ(bash_complete(file.path(), "tool profile import " + prefix), file.path());
}

TEST(Completions, FishCompletesThroughTheGeneratedFunctions) {
  // Unlike the syntax check, a missing fish skips this test.
  if (!have_program("fish")) GTEST_SKIP() << "fish is not installed";
  ScriptFile file("fish", script(Shell::Fish));
  struct Case {
    const char* line;
    const char* expected;  // candidates, sorted by fish, without descriptions
  };
  const Case cases[] = {
      {"tool pro", "profile"},
      {"tool profile ", "help import list save"},
      {"tool -u metric pro", "profile"},
      {"tool -u ", "imperial metric"},
      {"tool shoot -o ", "csv json table"},
      {"tool help ", "complete measure profile serve shoot"},
      {"tool complete ", "bash elvish fish powershell zsh"},
      {"tool measure --", "--help --range --units"},
  };
  for (const Case& c : cases) {
    // `complete -C` prints one candidate per line, with a tab before any description. `cut -f1`
    // keeps the candidate and `tr` joins the lines with spaces, leaving one trailing space that
    // the next loop strips.
    ShellRun r = run_shell("fish -c 'source " + file.path() + "; complete -C \"" + c.line +
                           "\"' | cut -f1 | tr '\\n' ' '");
    std::string got = r.out;
    while (!got.empty() && got.back() == ' ') got.pop_back();
    EXPECT_EQ(got, c.expected) << c.line;
  }
}

// Elvish is not part of the build machine's set; when it is installed, the
// completer runs with the editor's candidate builtins replaced by echo.
TEST(Completions, ElvishCompleterWhenElvishIsInstalled) {
  if (!have_program("elvish")) GTEST_SKIP() << "elvish is not installed";
  std::string s = script(Shell::Elvish);
  // The completer assignment must be the script's first `set edit:`. Turning it into a `var` lets
  // the appended lines call the completer directly, outside the line editor.
  const std::string head = "set edit:completion:arg-completer['tool'] = ";
  ASSERT_EQ(s.find(head), s.find("set edit:"));
  s.replace(s.find(head), head.size(), "var completer = ");
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // matched again.
  auto replace_all = [&s](const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
  };
  // The editor builtins only exist inside the interactive editor. Candidates become plain echoed
  // words, and file completion becomes the word FILES.
  replace_all("edit:complex-candidate $text &display=$text' -- '$desc", "echo $text");
  replace_all("edit:complex-candidate $x", "echo $x");
  replace_all("edit:complete-filename $words[-1]", "echo FILES");
  // Each appended line calls the completer with a command line whose last word is being completed,
  // collects every word it emits and prints them on one line.
  s += "echo (all [($completer tool -u metric pro)] | str:join ' ')\n";
  s += "echo (all [($completer tool shoot -o '')] | str:join ' ')\n";
  s += "echo (all [($completer tool shoot --deck '')] | str:join ' ')\n";
  // After `help`, the sub-commands of the level reached, as in the other shells.
  s += "echo (all [($completer tool help '')] | str:join ' ')\n";
  s += "echo (all [($completer tool help profile '')] | str:join ' ')\n";
  s += "echo (all [($completer tool profile help '')] | str:join ' ')\n";
  ScriptFile file("elvish", s);
  ShellRun r = run_shell("elvish " + file.path());
  EXPECT_EQ(r.status, 0) << r.out;
  // For "tool -u metric pro" the completer yields every option and command of the root, not only
  // words starting with "pro".
  EXPECT_NE(r.out.find("-u --units -h --help -V --version serve shoot measure profile complete help\n"),
            std::string::npos)
      << r.out;
  // The formats after `-o` come first, then FILES for `--deck`, which takes a path.
  EXPECT_NE(r.out.find("\njson csv table\nFILES\n"), std::string::npos) << r.out;
  // `help ''` lists the commands without `help` itself. `help profile ''` and `profile help ''`
  // both reach the profile level and list its commands.
  EXPECT_NE(r.out.find("\nserve shoot measure profile complete\nsave import list\nsave import list\n"),
            std::string::npos)
      << r.out;
}

TEST(Completions, QuotesInTextsAreEscaped) {
  // The help text holds single and double quotes, brackets, a colon, backticks, a dollar sign and
  // a backslash, each of which needs escaping in some shell.
  Command root = Command("q").arg(Arg::flag("x").long_name("x").help("it's \"quoted\" [x]: `a` $b \\c"))
                     .subcommand(Command("sub").about("it's a sub"));
  for (Shell shell : {Shell::Bash, Shell::Zsh, Shell::Fish}) {
    const std::string s = generate_completions(shell, root, "q");
    const char* checker = shell == Shell::Bash ? "bash -n " : shell == Shell::Zsh ? "zsh -n " : "fish --no-execute ";
    const char* program = shell == Shell::Bash ? "bash" : shell == Shell::Zsh ? "zsh" : "fish";
    // Shells that are not installed are passed over here without a failure.
    if (!have_program(program)) continue;
    ScriptFile file(program, s);
    ShellRun r = run_shell(checker + file.path());
    EXPECT_EQ(r.status, 0) << program << ": " << r.out << "\n" << s;
  }
  // PowerShell and elvish single-quoted strings write an inner single quote as two.
  EXPECT_NE(generate_completions(Shell::PowerShell, root, "q").find("'it''s a sub'"), std::string::npos);
  EXPECT_NE(generate_completions(Shell::Elvish, root, "q").find("'it''s a sub'"), std::string::npos);
}

}  // namespace
}  // namespace orvane::args
