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
// Both are where text leaves for a terminal, and both hold it to text: each
// character of unprintable_length (base/text_format.h) but the line feed and
// the tab reaches the file as U+FFFD, whoever wrote it, so that a name, a
// path or a file line quoted in a message or a table cannot clear the
// screen, recolour the terminal or turn a line around. What must pass as it
// stands is written as unfiltered() text: the program's own colour
// sequences, documents that escape their own text (JSON), and texts shown
// exactly as received (the terms of service).
//
// Everything the program prints on standard output goes through
// standard_output(), which remembers the operating system's reason for the
// first write that failed (a full disk, a closed pipe): stdio loses it once
// the failed buffer is dropped, and a run must not end as a success, or
// without the reason, when its output never arrived.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace orvane::base {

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

// Bytes for the file as they stand: `stream << unfiltered(text)` passes the
// terminal filter of standard_output() and standard_error(); any other
// stream takes the text as `stream << text` would.
struct Unfiltered {
  std::string_view bytes;
};
inline Unfiltered unfiltered(std::string_view bytes) { return Unfiltered{bytes}; }
std::ostream& operator<<(std::ostream& stream, Unfiltered text);

// The stream buffer behind both streams: straight onto a stdio FILE, holding
// nothing itself (like std::cout's own) but the start of a character that a
// write cut short, which waits for the rest of it; keeps the error number of
// the first failed write. Writes cost one pass over their bytes and one
// stdio write per run of plain text.
class TerminalTextBuffer final : public std::streambuf {
 public:
  explicit TerminalTextBuffer(std::FILE* file) : file_(file) {}
  // A character still cut short at the end is written as it stands.
  ~TerminalTextBuffer() override;
  TerminalTextBuffer(const TerminalTextBuffer&) = delete;
  TerminalTextBuffer& operator=(const TerminalTextBuffer&) = delete;

  // Writes the bytes past the filter, after whatever waits before them;
  // false when the FILE refused them.
  bool write_unfiltered(std::string_view bytes);

  // Writes a cut character that still waits and flushes the FILE; the error
  // number of the first write that failed, 0 when none failed, or
  // kUnknownError when the FILE failed with no write of this buffer seeing
  // it.
  static constexpr int kUnknownError = -1;
  int flush_and_first_error();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  // Writes `text` through the filter. With `hold_cut_end`, a character that
  // the end of `text` cuts short waits in held_ for the next write. False
  // when the FILE refused a write.
  bool write_filtered(std::string_view text, bool hold_cut_end);
  bool write_held();
  bool write_bytes(std::string_view bytes);
  void note_failure();

  std::FILE* file_;
  int first_error_ = 0;
  char held_[4] = {};  // the longest UTF-8 character is four bytes
  std::size_t held_size_ = 0;
};

}  // namespace orvane::base
