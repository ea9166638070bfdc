#include "base/std_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <streambuf>

namespace orvane::cli {
namespace {

// A stream buffer straight onto a stdio FILE, holding nothing itself (like
// std::cout's own), that keeps the error number of the first failed write.
class StdioBuffer final : public std::streambuf {
 public:
  explicit StdioBuffer(std::FILE* file) : file_(file) {}

  // Flushes the FILE; the error number of the first write that failed, 0
  // when none failed, or kUnknownError when the FILE failed with no write of
  // this buffer seeing it.
  static constexpr int kUnknownError = -1;
  int flush_and_first_error() {
    sync();
    if (first_error_ == 0 && std::ferror(file_) != 0) return kUnknownError;
    return first_error_;
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    }
    errno = 0;
    if (std::fputc(traits_type::to_char_type(c), file_) == EOF) {
      note_failure();
      return traits_type::eof();
    }
    return c;
  }

  std::streamsize xsputn(const char* data, std::streamsize count) override {
    errno = 0;
    const std::size_t written = std::fwrite(data, 1, static_cast<std::size_t>(count), file_);
    if (written < static_cast<std::size_t>(count)) note_failure();
    return static_cast<std::streamsize>(written);
  }

  int sync() override {
    errno = 0;
    if (std::fflush(file_) == 0) return 0;
    note_failure();
    return -1;
  }

 private:
  void note_failure() {
    if (first_error_ == 0) first_error_ = errno != 0 ? errno : EIO;  // stdio failed without a system error
  }

  std::FILE* file_;
  int first_error_ = 0;
};

struct StdioStream {
  explicit StdioStream(std::FILE* file, std::ostream* tied_to = nullptr) : buffer(file), stream(&buffer) {
    stream.tie(tied_to);
  }
  StdioBuffer buffer;
  std::ostream stream;
};

StdioStream& output_stream() {
  static StdioStream out(stdout);
  return out;
}

}  // namespace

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
  if (error_number != StdioBuffer::kUnknownError) {
    failure.message += std::string(": ") + std::strerror(error_number);
  }
  return failure;
}

}  // namespace orvane::cli
