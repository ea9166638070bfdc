// A file that lives in memory, for targets whose code under test reads a
// path: each input is written to an anonymous memory file and handed over
// as /proc/self/fd/N (a regular file of the input's size), or read through
// its descriptor from the start. An empty one serves as an output file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("fuzz-input", MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }

  // The path of a file holding exactly these bytes.
  const std::filesystem::path& hold(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd_, 0) != 0) std::abort();
    std::size_t written = 0;
    while (written < size) {
      const ssize_t n = pwrite(fd_, data + written, size - written, static_cast<off_t>(written));
      if (n <= 0) std::abort();
      written += static_cast<std::size_t>(n);
    }
    return path_;
  }

  // The descriptor, positioned at the start, for code that reads or writes
  // a file descriptor.
  int descriptor_at_start() {
    if (lseek(fd_, 0, SEEK_SET) != 0) std::abort();
    return fd_;
  }

  // Everything the file holds.
  std::string contents() {
    std::string bytes;
    char chunk[4096];
    for (off_t offset = 0;;) {
      const ssize_t n = pread(fd_, chunk, sizeof chunk, offset);
      if (n < 0) std::abort();
      if (n == 0) return bytes;
      bytes.append(chunk, static_cast<std::size_t>(n));
      offset += n;
    }
  }

 private:
  int fd_;
  std::filesystem::path path_;
};
