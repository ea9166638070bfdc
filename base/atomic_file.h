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
// - a directory: the error writing to it gives, "Is a directory (os error
//   21)".
// - anything else (a device, a named pipe) depends on whose file it is:
//   - a file the program keeps as its own (a saved profile, the consent
//     record, a cached table; Unreplaceable::Refuse) is refused at once
//     with "'PATH' exists and is not a regular file", and nothing changes:
//     a named pipe there must not stall the program, nor a device take what
//     the program means to keep;
//   - an output the user named (the dope card; Unreplaceable::WriteInPlace)
//     gets the bytes in place, as any open file would. The path is opened as
//     given, so that /dev/stdout reaches whatever standard output is (a pipe
//     included); a named pipe waits for its reader, as it would for any
//     writer.
// A regular file whose directory refuses the replacement for want of
// permission (EACCES or EPERM making the temporary file or renaming it: a
// read-only directory, another user's file in a sticky one such as /tmp)
// goes the same two ways. A file of the program's own keeps its old content
// and the error is returned. An output the user named is truncated and
// written in place when the user may write the file itself: the user asked
// for that file to hold the card, and the directory is not theirs to
// change. Only then does a failed write lose the old content.
// The error is the operating system's text ("Permission denied (os error
// 13)").
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace orvane::base::io {

// mkstemp's pattern: short, so that the temporary name fits wherever the
// final name fits, and hidden in listings.
inline constexpr std::string_view kTemporaryNamePattern = ".orvane-XXXXXX";

// Symbolic links followed before the path counts as a loop (as the kernel's
// own limit).
inline constexpr int kMaxSymlinkLevels = 40;

// What becomes of a path that cannot be replaced whole: a device, a named
// pipe, or a regular file in a directory that refuses the replacement.
enum class Unreplaceable { Refuse, WriteInPlace };

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   Unreplaceable unreplaceable);

}  // namespace orvane::base::io
