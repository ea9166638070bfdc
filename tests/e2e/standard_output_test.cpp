// Standard output that cannot be written: whatever printed to it (the help,
// the version, a command's results), the run ends with status 1 and the
// system's reason, never as a success; only help and version read by a
// reader that has stopped end quietly.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_orvane.h"
#include "support/shell.h"

namespace orvane::testing {
namespace {

// Command lines that print on standard output: some fit in one stdio buffer
// and fail only at the final flush, others fail while they are written.
const std::vector<std::string> kPrintingCommandLines = {
    "--version",
    "--help",
    "trajectory -m 175 -d 0.308",
    "trajectory -m 175 -d 0.308 --sample-trajectory --sample-interval 5",  // beyond one buffer
    "zero -v 2700 -b 0.475 -m 175 -d 0.308 --target-distance 300",
    "profile list",
};

TEST(StandardOutput, AFullDeviceIsAnErrorWithItsReason) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempHome home;
  for (const std::string& line : kPrintingCommandLines) {
    SCOPED_TRACE(line);
    const ShellRun run = run_shell("{ HOME='" + home.path().string() + "' '" + orvane_binary() + "' " + line +
                                   " >/dev/full; }");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Error: \"could not write to standard output: No space left on device\"\n");
  }
}

// Runs orvane with standard output on a pipe whose reader is gone; gives the
// status and what it wrote on standard error.
RunResult run_into_closed_pipe(const TempHome& home, const std::vector<std::string>& args) {
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
  ::close(out_pipe[0]);
  const std::string binary = orvane_binary();
  const std::string home_entry = "HOME=" + home.path().string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(out_pipe[1]);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char* envp[] = {const_cast<char*>(home_entry.c_str()), nullptr};
    ::execve(binary.c_str(), argv.data(), envp);
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  RunResult result;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(err_pipe[0], buffer, sizeof buffer)) > 0) result.err.append(buffer, static_cast<size_t>(n));
  ::close(err_pipe[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return result;
}

TEST(StandardOutput, AClosedPipeFailsACommandsWriteNotTheProcess) {
  TempHome home;
  const RunResult r = run_into_closed_pipe(home, {"trajectory", "-m", "175", "-d", "0.308"});
  EXPECT_EQ(r.status, 1) << "no broken-pipe signal, an error of the write";
  EXPECT_EQ(r.err, "Error: \"could not write to standard output: Broken pipe\"\n");
}

// Help and version whose reader has stopped reading (`orvane --help | head
// -1`) end as they always have: nothing asked for was lost.
TEST(StandardOutput, HelpAndVersionIntoAClosedPipeEndQuietly) {
  TempHome home;
  for (const char* option : {"--version", "--help"}) {
    SCOPED_TRACE(option);
    const RunResult r = run_into_closed_pipe(home, {option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace orvane::testing
