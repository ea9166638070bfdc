/*
 * Opens only regular files, checked by path before opening and by descriptor after, so devices,
 * FIFOs and directories are refused. Reads them under a byte cap, either whole through
 * read_regular_file or in pieces through RegularFileReader. RegularFileReader owns the descriptor
 * and closes it on destruction, and its fixed buffer feeds both read and get. Both paths reach the
 * cap by asking for one byte more than allowed, and all failures come back as error text that
 * names the file with quoted_path.
 */
#include "base/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/fd_io.h"
#include "base/text_format.h"

namespace orvane::base::io {
namespace {

// Begins with the quoted path, so error_naming_file leaves it unprefixed.
std::string larger_than(const std::filesystem::path& path, std::uint64_t max_bytes) {
  return quoted_path(path) + " is larger than " + std::to_string(max_bytes) + " bytes";
}

// Ok for a regular file; a directory gives the error reading it would give.
Result<void> require_regular(const struct stat& status, const std::filesystem::path& path) {
  if (S_ISREG(status.st_mode)) return {};
  if (S_ISDIR(status.st_mode)) return Err(os_error_text(EISDIR));
  // FIFOs, sockets and devices get a message naming the path.
  return Err(quoted_path(path) + " is not a regular file");
}

// A descriptor of a regular file, open for reading, and the file's size.
struct OpenFile {
  int fd = -1;
  std::uint64_t size = 0;
};

// The fstat after open catches a path replaced between the stat and the open. On that failure the
// descriptor is closed before returning.
Result<OpenFile> open_regular(const std::filesystem::path& path) {
  // Examined before it is opened, so that no device is ever opened (opening
  // some has effects of its own).
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return Err(os_error_text(errno));
  if (auto regular = require_regular(status, path); !regular) return Err(std::move(regular).error());
  // O_CLOEXEC keeps the descriptor out of child processes, and O_NOCTTY keeps it from becoming a
  // controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Err(os_error_text(errno));
  Result<void> checked = [&]() -> Result<void> {
    if (::fstat(fd, &status) != 0) return Err(os_error_text(errno));
    return require_regular(status, path);
  }();
  if (!checked) {
    ::close(fd);
    return Err(std::move(checked).error());
  }
  // A negative st_size is taken as 0.
  return OpenFile{fd, static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0))};
}

}  // namespace

std::string quoted_path(const std::filesystem::path& path) { return concat({"'", path.string(), "'"}); }

// "'a.json' is larger than 10 bytes" comes back as it is; "bad token" becomes "'a.json': bad
// token".
std::string error_naming_file(const std::filesystem::path& path, std::string_view error) {
  std::string named = quoted_path(path);
  if (error.starts_with(named + " ")) return std::string(error);
  named += ": ";
  named += error;
  return named;
}

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  auto file = open_regular(path);
  if (!file) return Err(std::move(file).error());
  std::string bytes;
  Result<void> outcome = [&]() -> Result<void> {
    // Rejects from the size at open before reading anything. The later check covers bytes past
    // that size.
    if (file->size > max_bytes) return Err(larger_than(path, max_bytes));
    // One byte past the cap tells a file of exactly the cap from a longer one.
    const std::size_t limit = max_bytes + 1;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(file->size, limit)));
    if (auto read = read_up_to(file->fd, bytes, limit); !read) return read;
    if (bytes.size() > max_bytes) return Err(larger_than(path, max_bytes));
    return {};
  }();
  ::close(file->fd);
  if (!outcome) return Err(std::move(outcome).error());
  return bytes;
}

// The reader takes over the descriptor; nothing else closes it.
Result<RegularFileReader> RegularFileReader::open(const std::filesystem::path& path,
                                                  std::uint64_t max_bytes) {
  auto file = open_regular(path);
  if (!file) return Err(std::move(file).error());
  return RegularFileReader(file->fd, path, max_bytes, file->size);
}

RegularFileReader::RegularFileReader(int fd, std::filesystem::path path, std::uint64_t max_bytes,
                                     std::uint64_t size)
    : fd_(fd),
      path_(std::move(path)),
      max_bytes_(max_bytes),
      size_at_open_(size),
      buffer_(std::make_unique<unsigned char[]>(kFileReadBufferBytes)) {}

// Leaves other.fd_ at -1 so the moved-from destructor does not close the descriptor.
RegularFileReader::RegularFileReader(RegularFileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      max_bytes_(other.max_bytes_),
      size_at_open_(other.size_at_open_),
      fetched_(other.fetched_),
      position_(other.position_),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_),
      failure_(std::move(other.failure_)) {}

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> RegularFileReader::fetch(unsigned char* into, std::size_t capacity) {
  // Never more than one byte past the cap: that byte tells a file of exactly
  // the cap from a longer one.
  const std::uint64_t room = max_bytes_ - fetched_;
  // With max_bytes_ 10, fetched_ 8 and capacity 4096, room is 2 and 3 bytes are asked for. Three
  // more bytes give fetched_ 11 and the size error.
  const std::size_t wanted = room < capacity ? static_cast<std::size_t>(room) + 1 : capacity;
  for (;;) {
    const ssize_t got = ::read(fd_, into, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Err(os_error_text(errno));
    }
    fetched_ += static_cast<std::uint64_t>(got);
    if (fetched_ > max_bytes_) return Err(larger_than(path_, max_bytes_));
    return static_cast<std::size_t>(got);
  }
}

// Returns fewer than count bytes only at end of file. After one failure, every later call returns
// the same error.
Result<std::size_t> RegularFileReader::read(void* dest, std::size_t count) {
  if (failure_) return Err(*failure_);
  auto* out = static_cast<unsigned char*>(dest);
  std::size_t done = 0;
  while (done < count) {
    if (begin_ < end_) {
      const std::size_t n = std::min(count - done, end_ - begin_);
      std::memcpy(out + done, buffer_.get() + begin_, n);
      begin_ += n;
      done += n;
      continue;
    }
    const std::size_t wanted = count - done;
    // Requests of at least a buffer's size skip the buffer and read straight into dest.
    const bool direct = wanted >= kFileReadBufferBytes;
    auto got = fetch(direct ? out + done : buffer_.get(), direct ? wanted : kFileReadBufferBytes);
    if (!got) {
      failure_ = got.error();
      return Err(std::move(got).error());
    }
    // A read of 0 bytes means end of file; done keeps what was copied so far.
    if (*got == 0) break;
    if (direct) {
      done += *got;
    } else {
      begin_ = 0;
      end_ = *got;
    }
  }
  position_ += done;
  return done;
}

// Returns the next byte as 0..255, or kEnd at end of file or on failure. A failure is kept in
// failure_, and further calls return kEnd without reading.
int RegularFileReader::get() {
  if (begin_ == end_) {
    if (failure_) return kEnd;
    auto got = fetch(buffer_.get(), kFileReadBufferBytes);
    if (!got) {
      failure_ = std::move(got).error();
      return kEnd;
    }
    if (*got == 0) return kEnd;
    begin_ = 0;
    end_ = *got;
  }
  // position_ counts bytes handed out, not bytes fetched.
  ++position_;
  return buffer_[begin_++];
}

}  // namespace orvane::base::io
