// Tables of command lines for the end-to-end tests: each case runs the
// program in a fresh temporary home and states its exit status, texts its
// standard output and standard error must hold, and texts its standard
// output must not. A run that fails prints nothing on standard output, and
// one that expects nothing on standard error prints nothing there.
#pragma once

#include <string>
#include <vector>

namespace orvane::testing {

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> out_has;
  std::vector<std::string> err_has;
  std::vector<std::string> out_lacks = {};
};

void expect_command_cases(const std::vector<CommandCase>& cases);

}  // namespace orvane::testing
