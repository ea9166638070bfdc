// Named pipes for tests of code that must never wait on one, with a
// watchdog that keeps such a test from hanging when the code waits after
// all.
//
// returns_without_waiting(fifos, call) runs `call` on a thread of its own.
// When it has not returned within kFifoPatience, the watchdog opens each
// pipe from its side and closes it again, over and over until the call
// returns:
// that lets an open of either end that waits for a partner go on (a reader
// then sees the end of the file, a writer a closed pipe, as the broken-pipe
// signal is ignored from then on). The test then fails instead of hanging.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace orvane::testing {

inline constexpr std::chrono::seconds kFifoPatience{5};

// Makes a named pipe at `path`; false when it cannot.
bool make_fifo(const std::filesystem::path& path);

// True when `call` returned without the watchdog's help.
bool returns_without_waiting(const std::vector<std::filesystem::path>& fifos, const std::function<void()>& call);
inline bool returns_without_waiting(const std::filesystem::path& fifo, const std::function<void()>& call) {
  return returns_without_waiting(std::vector<std::filesystem::path>{fifo}, call);
}

}  // namespace orvane::testing
