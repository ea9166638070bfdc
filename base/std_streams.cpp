#include "base/std_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/text_format.h"

namespace orvane::base {
namespace {

bool is_continuation_byte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length in bytes of the UTF-8 character a byte begins; 1 for a byte
// that begins none (a continuation byte, or one no UTF-8 text holds).
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// The number of bytes at the end of `text` that begin a character the text
// cuts short; 0 when it ends on a whole character or on bytes that begin
// none.
std::size_t cut_character_length(std::string_view text) {
  const std::size_t look_back = std::min<std::size_t>(text.size(), 3);
  for (std::size_t back = 1; back <= look_back; ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if (is_continuation_byte(c)) continue;
    return utf8_length(c) > back ? back : 0;
  }
  return 0;
}

// Printable ASCII, the line feed and the tab: the bytes that pass the filter
// on their own whatever surrounds them.
bool passes_alone(unsigned char c) { return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t'; }

struct StdioStream {
  explicit StdioStream(std::FILE* file, std::ostream* tied_to = nullptr) : buffer(file), stream(&buffer) {
    stream.tie(tied_to);
  }
  TerminalTextBuffer buffer;
  std::ostream stream;
};

StdioStream& output_stream() {
  static StdioStream out(stdout);
  return out;
}

}  // namespace

TerminalTextBuffer::~TerminalTextBuffer() { write_held(); }

bool TerminalTextBuffer::write_unfiltered(std::string_view bytes) {
  const bool held_written = write_held();
  return write_bytes(bytes) && held_written;
}

int TerminalTextBuffer::flush_and_first_error() {
  write_held();
  sync();
  if (first_error_ == 0 && std::ferror(file_) != 0) return kUnknownError;
  return first_error_;
}

TerminalTextBuffer::int_type TerminalTextBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
  }
  const char byte = traits_type::to_char_type(c);
  if (held_size_ == 0 && passes_alone(static_cast<unsigned char>(byte))) {
    errno = 0;
    if (std::fputc(byte, file_) == EOF) {
      note_failure();
      return traits_type::eof();
    }
    return c;
  }
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize TerminalTextBuffer::xsputn(const char* data, std::streamsize count) {
  std::string_view text(data, static_cast<std::size_t>(count));
  if (held_size_ > 0) {
    // The write goes on where the last one cut a character short.
    const std::size_t whole = utf8_length(static_cast<unsigned char>(held_[0]));
    while (held_size_ < whole && !text.empty() && is_continuation_byte(static_cast<unsigned char>(text[0]))) {
      held_[held_size_++] = text[0];
      text.remove_prefix(1);
    }
    if (held_size_ < whole && text.empty()) return count;
    if (!write_held()) return 0;
  }
  return write_filtered(text, true) ? count : 0;
}

int TerminalTextBuffer::sync() {
  // A cut character keeps waiting: standard error is flushed after every
  // insertion, and a text written in pieces may split a character anywhere.
  errno = 0;
  if (std::fflush(file_) == 0) return 0;
  note_failure();
  return -1;
}

bool TerminalTextBuffer::write_filtered(std::string_view text, bool hold_cut_end) {
  std::size_t end = text.size();
  if (hold_cut_end) {
    held_size_ = cut_character_length(text);
    end -= held_size_;
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(), held_);
  }
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < end;) {
    if (passes_alone(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    const std::size_t length = unprintable_length(text.substr(i, end - i));
    if (length == 0) {
      ++i;
      continue;
    }
    if (!write_bytes(text.substr(run_start, i - run_start)) || !write_bytes(kReplacementCharacterUtf8)) return false;
    i += length;
    run_start = i;
  }
  return write_bytes(text.substr(run_start, end - run_start));
}

bool TerminalTextBuffer::write_held() {
  if (held_size_ == 0) return true;
  // Whole now, or broken by what followed it: either way no longer waiting.
  const std::string_view held(held_, held_size_);
  held_size_ = 0;
  return write_filtered(held, false);
}

bool TerminalTextBuffer::write_bytes(std::string_view bytes) {
  if (bytes.empty()) return true;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return true;
  note_failure();
  return false;
}

void TerminalTextBuffer::note_failure() {
  if (first_error_ == 0) first_error_ = errno != 0 ? errno : EIO;  // stdio failed without a system error
}

std::ostream& operator<<(std::ostream& stream, Unfiltered text) {
  const std::ostream::sentry ready(stream);  // flushes the tied stream first, and after: unitbuf
  if (!ready) return stream;
  const auto size = static_cast<std::streamsize>(text.bytes.size());
  std::streambuf* buffer = stream.rdbuf();
  if (auto* terminal = dynamic_cast<TerminalTextBuffer*>(buffer)) {
    if (!terminal->write_unfiltered(text.bytes)) stream.setstate(std::ios_base::badbit);
  } else if (buffer->sputn(text.bytes.data(), size) != size) {
    stream.setstate(std::ios_base::badbit);
  }
  return stream;
}

std::ostream& standard_output() { return output_stream().stream; }

std::ostream& standard_error() {
  // Like std::cerr: standard output is flushed before anything is written
  // here, so the two interleave as they were written.
  static StdioStream err(stderr, &standard_output());
  err.stream.setf(std::ios_base::unitbuf);
  return err.stream;
}

std::optional<StandardOutputFailure> finish_standard_output() {
  const int error_number = output_stream().buffer.flush_and_first_error();
  if (error_number == 0) return std::nullopt;
  StandardOutputFailure failure;
  failure.reader_gone = error_number == EPIPE;
  failure.message = "could not write to standard output";
  if (error_number != TerminalTextBuffer::kUnknownError) {
    failure.message += std::string(": ") + std::strerror(error_number);
  }
  return failure;
}

}  // namespace orvane::base
