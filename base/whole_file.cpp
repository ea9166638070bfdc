#include "base/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/fd_io.h"

namespace orvane::io {
namespace {

// "'PATH'", built by appending: GCC 12 warns falsely (-Wrestrict) about
// "'" + string temporaries.
std::string quoted(const std::filesystem::path& path) {
  std::string text = "'";
  text += path.string();
  text += '\'';
  return text;
}

// Ok for a regular file; a directory gives the error reading it would give.
Result<void> require_regular(const struct stat& status, const std::filesystem::path& path) {
  if (S_ISREG(status.st_mode)) return {};
  if (S_ISDIR(status.st_mode)) return Err(os_error_text(EISDIR));
  return Err(quoted(path) + " is not a regular file");
}

}  // namespace

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return Err(os_error_text(errno));
  if (auto regular = require_regular(status, path); !regular) return Err(std::move(regular).error());
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Err(os_error_text(errno));
  std::string bytes;
  Result<void> outcome = [&]() -> Result<void> {
    if (::fstat(fd, &status) != 0) return Err(os_error_text(errno));
    if (auto regular = require_regular(status, path); !regular) return regular;
    // One byte past the cap tells a file of exactly the cap from a longer one.
    const std::size_t limit = max_bytes + 1;
    if (status.st_size > 0) bytes.reserve(std::min(static_cast<std::size_t>(status.st_size), limit));
    if (auto read = read_up_to(fd, bytes, limit); !read) return read;
    if (bytes.size() > max_bytes) {
      return Err(quoted(path) + " is larger than " + std::to_string(max_bytes) + " bytes");
    }
    return {};
  }();
  ::close(fd);
  if (!outcome) return Err(std::move(outcome).error());
  return bytes;
}

}  // namespace orvane::io
