#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "base/fd_io.h"
#include "base/whole_file.h"

namespace orvane::base::io {
namespace fs = std::filesystem;
namespace {

Result<void> os_failure(int error_number) { return Err(os_error_text(error_number)); }

// What a path names once every symbolic link on its last component is
// followed: the final path and its status (none when nothing is there).
struct LinkEnd {
  fs::path path;
  std::optional<struct stat> status;
};

Result<LinkEnd> follow_links(fs::path path) {
  for (int level = 0; level <= kMaxSymlinkLevels; ++level) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return LinkEnd{std::move(path), std::nullopt};
      return Err(os_error_text(errno));
    }
    if (!S_ISLNK(status.st_mode)) return LinkEnd{std::move(path), status};
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) return Err(os_error_text(ec.value()));
    // A relative target is relative to the directory holding the link.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return Err(os_error_text(ELOOP));
}

// `extra_flags` is O_TRUNC for a regular file, so that no byte of the old
// content is left after the new.
Result<void> write_in_place(const fs::path& path, std::string_view bytes, int extra_flags = 0) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | extra_flags);
  if (fd < 0) return os_failure(errno);
  const bool written = write_all(fd, bytes);
  const int write_error = errno;
  if (::close(fd) != 0 && written) return os_failure(errno);
  if (!written) return os_failure(write_error);
  return {};
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Why a replacement failed: the system's error number, and whether it was
// the directory that refused, for want of permission, to take the temporary
// file or to have it renamed over the path.
struct ReplaceFailure {
  int error_number = 0;
  bool directory_refused = false;
};

ErrValue<ReplaceFailure> directory_failure(int error_number) {
  return Err(ReplaceFailure{error_number, error_number == EACCES || error_number == EPERM});
}

Result<void, ReplaceFailure> replace_regular_file(const fs::path& path, const std::optional<struct stat>& old,
                                                  std::string_view bytes) {
  const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string temporary = (directory / kTemporaryNamePattern).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return directory_failure(errno);
  const auto fail = [&](int error_number) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return Err(ReplaceFailure{error_number});
  };
  // The owner first, as a change of owner may clear mode bits. Keeping it
  // needs privileges the process may lack; the file then belongs to this
  // process's user and is still whole and readable.
  if (old && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
    // Not permitted: keep going with this process's ownership.
  }
  // mkstemp creates the file for its owner only; the new file takes the mode
  // the old one had, or the one any new file gets.
  if (::fchmod(fd, old ? (old->st_mode & 07777) : new_file_mode()) != 0) return fail(errno);
  if (!write_all(fd, bytes)) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int error_number = errno;
    ::unlink(temporary.c_str());
    return Err(ReplaceFailure{error_number});
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(temporary.c_str());
    return directory_failure(error_number);
  }
  return {};
}

}  // namespace

Result<void> write_file_atomically(const fs::path& path, std::string_view bytes,
                                   Unreplaceable unreplaceable) {
  // What is neither nothing nor a regular file, by whose file it is.
  const auto write_other = [&](mode_t mode) -> Result<void> {
    if (S_ISDIR(mode)) return os_failure(EISDIR);
    if (unreplaceable == Unreplaceable::Refuse) {
      return Err(quoted_path(path) + " exists and is not a regular file");
    }
    return write_in_place(path, bytes);
  };
  // The kernel follows every link, /proc/self/fd/N included, whose target
  // (such as "pipe:[1234]") names nothing a program could open.
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return write_other(status.st_mode);
  auto end = follow_links(path);
  if (!end) return Err(std::move(end).error());
  // Something else may have taken the path's place since it was examined.
  if (end->status && !S_ISREG(end->status->st_mode)) return write_other(end->status->st_mode);
  auto replaced = replace_regular_file(end->path, end->status, bytes);
  if (replaced) return {};
  const ReplaceFailure& failure = replaced.error();
  if (failure.directory_refused && end->status && unreplaceable == Unreplaceable::WriteInPlace) {
    return write_in_place(end->path, bytes, O_TRUNC);
  }
  return os_failure(failure.error_number);
}

}  // namespace orvane::base::io
