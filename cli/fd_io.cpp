/*
 * Wraps POSIX read and write: read_some retries reads interrupted by a signal, read_up_to appends
 * chunks to a string until a limit or end of input, and write_all loops until every byte is
 * written.
 */
#include "cli/fd_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace orvane::io {

Result<std::size_t> read_some(int fd, char* data, std::size_t capacity) {
  for (;;) {
    ssize_t n = ::read(fd, data, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    return Err(std::string(std::strerror(errno)));
  }
}

Result<void> read_up_to(int fd, std::string& buffer, std::size_t limit) {
  constexpr std::size_t kChunk = 64 * 1024;
  while (buffer.size() < limit) {
    const std::size_t start = buffer.size();
    // Each read asks for at most 64 KiB: with a 100 KiB limit and an empty buffer, the reads ask
    // for 64 KiB and then 36 KiB.
    const std::size_t want = std::min(kChunk, limit - start);
    try {
      buffer.resize(start + want);
    } catch (const std::bad_alloc&) {
      buffer.resize(start);
      return Err("out of memory while enlarging the input buffer");
    }
    Result<std::size_t> n = read_some(fd, buffer.data() + start, want);
    if (!n) {
      buffer.resize(start);
      return Err(std::move(n).error());
    }
    // Trims the unread space; a zero-byte read means end of input.
    buffer.resize(start + *n);
    if (*n == 0) break;
  }
  return {};
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace orvane::io
