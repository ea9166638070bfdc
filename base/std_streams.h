// The program's standard output and standard error as C++ streams.
//
// They write through C stdio's stdout and stderr, exactly as std::cout and
// std::cerr do when synchronised with stdio (the default): the same bytes in
// the same order as any stdio write, nothing held back in the stream itself,
// and standard output flushed before each write to standard error. Unlike
// those two, they are made on first use. Including <iostream> anywhere in the
// program builds all eight standard streams and the locale behind them before
// main, which costs a third of the time of a short run such as
// `orvane --version`; so the program's code writes through these instead and
// never includes <iostream>.
//
// Everything the program prints on standard output goes through
// standard_output(), which remembers the operating system's reason for the
// first write that failed (a full disk, a closed pipe): stdio loses it once
// the failed buffer is dropped, and a run must not end as a success, or
// without the reason, when its output never arrived.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace orvane::cli {

std::ostream& standard_output();
std::ostream& standard_error();

// Why standard output could not be written.
struct StandardOutputFailure {
  bool reader_gone = false;  // a closed pipe (EPIPE): nobody reads any more
  std::string message;       // "could not write to standard output: " and the system's reason
};

// Flushes standard output. Nothing when every write to it reached the
// operating system; otherwise what went wrong with the first write that
// failed.
std::optional<StandardOutputFailure> finish_standard_output();

}  // namespace orvane::cli
