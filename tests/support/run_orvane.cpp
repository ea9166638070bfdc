/*
 * Starts the program under test as a child process with a controlled environment and collects what
 * it writes. TempHome makes a fresh directory with mkdtemp and removes it, with everything inside,
 * on destruction. run_orvane builds an environment and argument list from the current process and
 * forks, wiring three pipes to the child's standard streams. The parent then feeds input and
 * drains both outputs in one poll loop before reaping the child.
 */
#include "support/run_orvane.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace orvane::testing {

// ORVANE_TEST_BINARY runs the same end-to-end suite against another build of
// the program, such as the statically linked release program.
std::string orvane_binary() {
  const char* other = std::getenv("ORVANE_TEST_BINARY");
  // An empty ORVANE_TEST_BINARY counts as unset, so the built binary is used.
  return other != nullptr && *other != '\0' ? other : ORVANE_BINARY;
}

TempHome::TempHome() {
  // mkdtemp overwrites the six trailing X in place, so the pattern must sit in a writable buffer;
  // the string's own data serves.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-home-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempHome::~TempHome() {
  // Removal errors are swallowed because a destructor must not throw; a directory that cannot be
  // removed is left in the temp directory.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

RunResult run_orvane(const TempHome& home, const std::vector<std::string>& args,
                     const RunOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec, so that a program started at the same time from another
  // thread holds no end of these pipes open; dup2 clears the flag on the
  // child's own standard streams.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  // The inherited environment goes into a map so that later assignments override it, and the child
  // gets its variables in sorted key order; entries without '=' are dropped.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env["HOME"] = home.path().string();
  env["XDG_CACHE_HOME"] = (home.path() / ".cache").string();
  // The caller's NO_COLOR does not reach the child; extra_env, applied after, can still set it.
  env.erase("NO_COLOR");
  for (const auto& [key, value] : options.extra_env) env[key] = value;
  std::vector<std::string> env_text;
  for (const auto& [key, value] : env) env_text.push_back(key + "=" + value);
  std::vector<char*> envp;
  // These pointers point into env_text, which stays alive until execve, as both live to the end of
  // the function.
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string binary = orvane_binary();
  std::vector<std::string> argv_text{binary};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_text) argv.push_back(s.data());
  argv.push_back(nullptr);

  std::string cwd = options.working_directory.empty() ? home.path().string()
                                                      : options.working_directory.string();
  // Everything the child needs is built before fork, so the child only duplicates and closes
  // descriptors, changes directory, drops privileges and execs.
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(in_pipe[0]); close(in_pipe[1]);
    close(out_pipe[0]); close(out_pipe[1]);
    close(err_pipe[0]); close(err_pipe[1]);
    // Distinct codes tell failures before exec apart in RunResult::status: 126 for chdir, 125 for
    // giving up root, 127 when exec itself fails.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (options.without_root && geteuid() == 0) {
      // Opened while still root: the build tree may be closed to nobody.
      const int program = open(binary.c_str(), O_RDONLY | O_CLOEXEC);
      // Groups, then group, then user: after setuid the process could no longer change its group.
      if (program < 0 || setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 ||
          setuid(kUnprivilegedId) != 0) {
        _exit(125);
      }
      fexecve(program, argv.data(), envp.data());
      _exit(127);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent drops the child's ends, so its reads see end of file once the child closes its
  // outputs.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  RunResult result;
  // Feed standard input and drain both outputs together so that no side blocks.
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  const std::string& input = options.stdin_text;
  int in_fd = in_pipe[1];
  // Empty input closes standard input at once, so the child reads end of file. Otherwise the write
  // end is non-blocking, so a large input goes in pieces while output keeps being drained.
  if (input.empty()) { close(in_fd); in_fd = -1; }
  else fcntl(in_fd, F_SETFL, O_NONBLOCK);
  bool out_open = true, err_open = true;
  char buffer[65536];
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    // No timeout: a child that never closes its outputs keeps this loop waiting. EINTR retries;
    // any other poll error ends the loop with the output read so far.
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = write(in_fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A failure other than EAGAIN, such as a child that closed its input, counts the input as
        // fully sent so that the end is closed and polled no more.
        if (w < 0 && errno != EAGAIN) written = input.size();
        if (written >= input.size()) { close(in_fd); in_fd = -1; }
        continue;
      }
      ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      if (r <= 0) {
        if (fds[i].fd == out_pipe[0]) out_open = false; else err_open = false;
        continue;
      }
      (fds[i].fd == out_pipe[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(r));
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // A child killed by signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace orvane::testing
