#include "support/fifo_watchdog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <future>

namespace orvane::testing {

bool make_fifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool returns_without_waiting(const std::vector<std::filesystem::path>& fifos, const std::function<void()>& call) {
  std::future<void> done = std::async(std::launch::async, call);
  if (done.wait_for(kFifoPatience) == std::future_status::ready) {
    done.get();
    return true;
  }
  std::signal(SIGPIPE, SIG_IGN);
  constexpr std::chrono::milliseconds kRetry{50};
  do {
    for (const std::filesystem::path& fifo : fifos) {
      // Read and write at once: never waits, and counts as the partner of a
      // waiting open at either end.
      const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  } while (done.wait_for(kRetry) != std::future_status::ready);
  done.get();
  return false;
}

}  // namespace orvane::testing
