// Unbuffered reading and writing of the process's file descriptors for the
// machine front ends: interrupted calls are repeated, short writes are
// continued, and a failure is reported (a closed pipe fails the write, as the
// program ignores the broken-pipe signal) instead of lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace orvane::base::io {

// Appends bytes from `fd` to `buffer` until end of input or until `limit`
// bytes are held. The error is the system's description of the failure.
Result<void> read_up_to(int fd, std::string& buffer, std::size_t limit);

// One read of at most `capacity` bytes into `data`: the count (0 at end of
// input), or the system's description of the failure.
Result<std::size_t> read_some(int fd, char* data, std::size_t capacity);

// Writes all of `bytes`; false when any write fails.
bool write_all(int fd, std::string_view bytes);

// The operating system's text for an error number, as the program shows it:
// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

}  // namespace orvane::base::io
