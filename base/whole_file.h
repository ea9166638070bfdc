// Reading a whole file that names itself as input: a saved profile, a font.
//
// Only a regular file is read (after following symbolic links), so that a
// name that leads to a device such as /dev/zero or to a named pipe can
// neither exhaust memory nor block the program: the path is examined first,
// the file is opened without waiting (O_NONBLOCK), examined again through
// the open descriptor (the path may have changed in between), and read up to
// `max_bytes`. The cap is enforced on the bytes actually read, never on the
// size the file system reports, which a growing file outruns.
//
// Errors are texts: the operating system's ("No such file or directory (os
// error 2)"; a directory gives its own read error, "Is a directory (os error
// 21)"), or "'PATH' is not a regular file" and "'PATH' is larger than N
// bytes".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "base/result.h"

namespace orvane::io {

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace orvane::io
