// File helpers of the online services: the home directory, a bounded read of
// a small regular file, and a whole-file write that replaces the old file in
// one rename.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace orvane::online {

// HOME when set and not empty, else the user database's entry.
std::optional<std::filesystem::path> home_directory();

// The whole file when it is a regular file of at most `limit` bytes; the
// error is the system's description (or says what is wrong with the file).
Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit);

// Writes `content` to a temporary file in the same directory and renames it
// over `path`, so that the old file is replaced whole or not at all. The
// temporary name starts with ".orvane-" and ends in ".tmp".
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace orvane::online
