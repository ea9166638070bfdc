// Unbuffered reading and writing of the process's file descriptors for the
// machine front ends, and bounded reading of whole files: interrupted calls
// are repeated, short writes are continued, and a failure is reported (a
// closed pipe fails the write, as the program ignores the broken-pipe signal)
// instead of lost.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace orvane::io {

// Appends bytes from `fd` to `buffer` until end of input or until `limit`
// bytes are held. The error is the system's description of the failure.
Result<void> read_up_to(int fd, std::string& buffer, std::size_t limit);

// One read of at most `capacity` bytes into `data`: the count (0 at end of
// input), or the system's description of the failure.
Result<std::size_t> read_some(int fd, char* data, std::size_t capacity);

// The system's description of an error number with the number, e.g.
// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

// The first `limit` bytes of the file at `path` (all of it when shorter).
// Reads no further whatever size the file claims, so a pipe or a device
// without end costs at most `limit` bytes; a caller that wants to refuse
// larger files asks for one byte more than it accepts. The error is
// os_error_text of the failed open or read.
Result<std::string> read_file_up_to(const std::filesystem::path& path, std::size_t limit);

// Writes all of `bytes`; false when any write fails.
bool write_all(int fd, std::string_view bytes);

}  // namespace orvane::io
