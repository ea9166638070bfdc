#include "base/std_streams.h"

#include <cstdio>
#include <ext/stdio_sync_filebuf.h>

namespace orvane::cli {
namespace {

// A stream straight onto a stdio FILE, like std::cout's and std::cerr's own.
struct StdioStream {
  explicit StdioStream(std::FILE* file, std::ostream* tied_to = nullptr) : buffer(file), stream(&buffer) {
    stream.tie(tied_to);
  }
  __gnu_cxx::stdio_sync_filebuf<char> buffer;
  std::ostream stream;
};

}  // namespace

std::ostream& standard_output() {
  static StdioStream out(stdout);
  return out.stream;
}

std::ostream& standard_error() {
  // Like std::cerr: standard output is flushed before anything is written
  // here, so the two interleave as they were written.
  static StdioStream err(stderr, &standard_output());
  err.stream.setf(std::ios_base::unitbuf);
  return err.stream;
}

}  // namespace orvane::cli
