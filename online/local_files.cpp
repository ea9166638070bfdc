/*
 * POSIX file helpers for the online services. home_directory prefers HOME and falls back on the
 * password database. read_regular_file reads one regular file and refuses it beyond a byte limit.
 * write_file_atomically writes a temporary file beside the target, syncs it and renames it over
 * the target. Every system error is formatted by os_error.
 */
#include "online/local_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orvane::online {
namespace {

// For example "No such file or directory (os error 2)".
std::string os_error(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace

std::optional<std::filesystem::path> home_directory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::filesystem::path(home);
  // sysconf returns -1 when the system sets no bound, so 16384 bytes are used then.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  // O_NONBLOCK stops the open of a FIFO from waiting for a writer; the fstat below then refuses it
  // as not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Err(os_error(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return Err(std::string("not a regular file"));
  }
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      ::close(fd);
      return Err(os_error(error_number));
    }
    if (n == 0) break;
    // A file of exactly `limit` bytes is accepted: with a limit of 10, 8 bytes read and 3 more
    // arriving, 3 > 2 refuses it.
    if (static_cast<std::size_t>(n) > limit - text.size()) {
      ::close(fd);
      return Err("larger than " + std::to_string(limit) + " bytes");
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
  // mkstemps replaces the X's and keeps the 4-byte ".tmp" suffix; the directory is the target's
  // own, so the rename stays on one file system.
  std::string temporary = (directory / ".orvane-XXXXXX.tmp").string();
  const int fd = ::mkstemps(temporary.data(), 4);
  if (fd < 0) return Err(os_error(errno));
  const auto fail = [&](int error_number) -> Result<void> {
    ::close(fd);
    ::unlink(temporary.c_str());
    return Err(os_error(error_number));
  };
  // mkstemp makes the file 0600; a new file gets what the umask allows.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) return fail(errno);
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    written += static_cast<std::size_t>(n);
  }
  // Syncs before the rename, so the name never points at a file whose content has not reached the
  // disk.
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int error_number = errno;
    ::unlink(temporary.c_str());
    return Err(os_error(error_number));
  }
  // On failure the temporary file is removed and the old file at `path` is left unchanged.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(temporary.c_str());
    return Err(os_error(error_number));
  }
  return {};
}

}  // namespace orvane::online
