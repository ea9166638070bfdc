/*
 * Runs shell commands through popen and turns the wait status into a shell-style exit code;
 * have_program uses this to look a program up on the PATH, and squeeze_spaces evens out column
 * layouts.
 */
#include "support/shell.h"

#include <sys/wait.h>

#include <cstdio>

namespace orvane::testing {

ShellRun run_shell(const std::string& command, bool merge_stderr) {
  ShellRun run;
  std::FILE* pipe = ::popen((merge_stderr ? command + " 2>&1" : command).c_str(), "r");
  // When popen fails, status stays -1 and out stays empty.
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  if (WIFEXITED(raw)) {
    run.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    run.status = 128 + WTERMSIG(raw);
  }
  return run;
}

bool have_program(const std::string& program) {
  return run_shell("command -v " + program + " >/dev/null").status == 0;
}

std::string squeeze_spaces(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out.push_back(c);
  return out;
}

}  // namespace orvane::testing
