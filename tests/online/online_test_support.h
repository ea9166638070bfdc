// Shared helpers of the online library's tests: an environment variable set
// for one test, and a pipe that feeds a text to a reader of standard input.
// Temporary directories are support/run_orvane.h's TempHome; files are read
// back with support/engine_fixtures.h's read_file.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace orvane::online::testing_support {

// Sets (or, with nothing, unsets) one environment variable until the value
// goes away.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The read end of a pipe that holds `text` and then ends.
class InputPipe {
 public:
  explicit InputPipe(const std::string& text) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    if (::write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~InputPipe() { ::close(fd_); }
  InputPipe(const InputPipe&) = delete;
  InputPipe& operator=(const InputPipe&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace orvane::online::testing_support
