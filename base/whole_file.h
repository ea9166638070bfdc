// Reading the files the program takes as input, all through one guard.
//
// Only a regular file is read (after following symbolic links), so that a
// name that leads to a device such as /dev/zero or to a named pipe can
// neither exhaust memory nor block the program: the path is examined first,
// the file is opened without waiting (O_NONBLOCK), examined again through
// the open descriptor (the path may have changed in between), and refused at
// once when it is not a regular file. Each kind of file has its size cap,
// enforced on the bytes actually read, never only on the size the file
// system reports, which a growing file outruns.
//
// - read_regular_file reads a file whole (saved profiles, the consent
//   record, fonts, `.a7p` files, drag decks, cached tables); a file whose
//   reported size is already over the cap is refused before a byte is read.
// - RegularFileReader reads one through an 8 KiB buffer, for the readers
//   that stop early or keep only part of what they read (CSV rows, drag
//   tables, BC correction tables); it refuses the file once more than the
//   cap has been read from it.
//
// Errors are texts: the operating system's ("No such file or directory (os
// error 2)"; a directory gives its own read error, "Is a directory (os error
// 21)"), or the reader's own refusals, which name the file: "'PATH' is not a
// regular file" and "'PATH' is larger than N bytes". error_naming_file names
// the file in the operating system's texts too, for files the user named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace orvane::base::io {

inline constexpr std::size_t kFileReadBufferBytes = 8 * 1024;

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

class RegularFileReader {
 public:
  // The value returned by get() at the end of the file or after a failure.
  static constexpr int kEnd = -1;

  static Result<RegularFileReader> open(const std::filesystem::path& path, std::uint64_t max_bytes);

  RegularFileReader(RegularFileReader&& other) noexcept;
  RegularFileReader& operator=(RegularFileReader&&) = delete;
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;
  ~RegularFileReader();

  // The file's size when it was opened.
  std::uint64_t size_at_open() const { return size_at_open_; }
  // The bytes handed out so far.
  std::uint64_t position() const { return position_; }

  // Up to `count` bytes into `dest`; fewer only at the end of the file.
  // Reads of a buffer's size or more go straight to `dest`.
  Result<std::size_t> read(void* dest, std::size_t count);

  // The next byte (0 to 255), or kEnd at the end of the file and after a
  // failure, which failure() then holds.
  int get();
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  RegularFileReader(int fd, std::filesystem::path path, std::uint64_t max_bytes, std::uint64_t size);
  // One read from the file of at most `capacity` bytes, counted against the cap.
  Result<std::size_t> fetch(unsigned char* into, std::size_t capacity);

  int fd_;
  std::filesystem::path path_;
  std::uint64_t max_bytes_;
  std::uint64_t size_at_open_;
  std::uint64_t fetched_ = 0;
  std::uint64_t position_ = 0;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::optional<std::string> failure_;
};

// An error about a file the user named, naming it once: the reader's own
// refusals name it already, the operating system's texts get it in front
// ("'card.pdf': No such file or directory (os error 2)").
std::string error_naming_file(const std::filesystem::path& path, std::string_view error);

// "'PATH'": how the errors of this module and of the atomic writer name a file.
std::string quoted_path(const std::filesystem::path& path);

}  // namespace orvane::base::io
