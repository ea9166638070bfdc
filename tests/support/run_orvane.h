// Runs the built orvane binary the way a user would: arguments, standard
// input, captured standard output and error, exit status. HOME and
// XDG_CACHE_HOME point into a fresh temporary directory for each
// TempHome, so nothing touches the real user's files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orvane::testing {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// A temporary home directory, removed when the value goes away.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct RunOptions {
  std::string stdin_text;
  std::filesystem::path working_directory;       // empty: the home directory
  std::map<std::string, std::string> extra_env;  // added to / overriding the environment
  // Runs the program as user nobody when the tests run as root, so that
  // permission bits stop it as they stop any user (a test run by another
  // user is stopped by them already). The binary is opened before root is
  // given up; the home directory must be open to nobody.
  bool without_root = false;
};

// The user (and group) that RunOptions::without_root runs the program as.
inline constexpr unsigned kUnprivilegedId = 65534;

// Runs `orvane args...` with HOME=home and XDG_CACHE_HOME=home/.cache. Runs
// may be made from several threads at once.
RunResult run_orvane(const TempHome& home, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// The path of the built binary.
std::string orvane_binary();

}  // namespace orvane::testing
