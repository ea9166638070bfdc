// Writing a whole file so that readers see either the old content or the new,
// never half of it, without changing what kind of thing the path names.
//
// What is at the path decides how it is written:
// - nothing, or a regular file: the bytes go to a new file with a short
//   fixed-length name (kTemporaryNamePattern) in the same directory, are
//   flushed to disk, and the new file is renamed over the path. A file that
//   is replaced keeps its permission bits (and its owner and group, where the
//   process may set them); a new file gets 0666 less the umask, as any file
//   the program creates. On failure the temporary file is removed and the old
//   file is untouched.
// - a symbolic link: the link is followed (through every level) and the file
//   it leads to is written as above, so the link stays a link. A link that
//   leads nowhere makes the file it names.
// - anything else (a device, a named pipe): the bytes are written in place,
//   as to any open file; a named pipe waits for its reader, as it would for
//   any writer.
// The error is the operating system's text ("Permission denied (os error
// 13)").
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace orvane::io {

// mkstemp's pattern: short, so that the temporary name fits wherever the
// final name fits, and hidden in listings.
inline constexpr std::string_view kTemporaryNamePattern = ".orvane-XXXXXX";

// Symbolic links followed before the path counts as a loop (as the kernel's
// own limit).
inline constexpr int kMaxSymlinkLevels = 40;

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace orvane::io
