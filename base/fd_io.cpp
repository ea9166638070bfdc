#include "base/fd_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace orvane::base::io {

Result<std::size_t> read_some(int fd, char* data, std::size_t capacity) {
  for (;;) {
    ssize_t n = ::read(fd, data, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    return Err(std::string(std::strerror(errno)));
  }
}

Result<void> read_up_to(int fd, std::string& buffer, std::size_t limit) {
  // Read into a chunk on the stack and keep only what arrived: a request is
  // usually a few hundred bytes, and enlarging the buffer by a whole chunk
  // before each read would clear memory that is never used.
  constexpr std::size_t kChunk = 64 * 1024;
  char chunk[kChunk];
  while (buffer.size() < limit) {
    const std::size_t want = std::min(kChunk, limit - buffer.size());
    Result<std::size_t> n = read_some(fd, chunk, want);
    if (!n) return Err(std::move(n).error());
    if (*n == 0) break;
    try {
      buffer.append(chunk, *n);
    } catch (const std::bad_alloc&) {
      return Err("out of memory while enlarging the input buffer");
    }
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

std::string os_error_text(int error_number) {
  return std::error_code(error_number, std::generic_category()).message() + " (os error " +
         std::to_string(error_number) + ")";
}

}  // namespace orvane::base::io
