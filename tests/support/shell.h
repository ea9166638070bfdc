// Shell commands for tests that drive outside programs (shells checking the
// completion scripts, poppler reading a rendered card).
#pragma once

#include <string>

namespace orvane::testing {

struct ShellRun {
  int status = -1;  // exit status, 128 + signal number, or -1 when it did not start
  std::string out;
};

// Runs `command` through /bin/sh and captures its standard output, with
// standard error merged into it unless `merge_stderr` is false.
ShellRun run_shell(const std::string& command, bool merge_stderr = true);

// True when `program` is found on the PATH.
bool have_program(const std::string& program);

// `text` with every run of spaces shortened to one, for matching tool output
// laid out in columns.
std::string squeeze_spaces(const std::string& text);

}  // namespace orvane::testing
