// `orvane solve-json`: one solve-json v1 request read whole from standard
// input (at most 1,048,576 bytes, strict UTF-8), one compact JSON envelope
// line on standard output, and an exit status that classifies the outcome:
// 0 answered, 2 request rejected, 3 resource limit or failed solve, 1
// input/output or internal error (also when the envelope cannot be written).
// Nothing is written to standard error; an unexpected failure inside the run
// (out of memory included) is answered with the internal-error envelope.
#pragma once

#include <cstddef>
#include <string>

namespace orvane::contract::solve_json_command {

inline constexpr std::size_t kRequestLimitBytes = 1048576;

struct TransportResult {
  std::string envelope;  // without the line feed
  int status = 1;
};

// Reads the request from `input_fd` and answers it; writes nothing.
TransportResult run_transport(int input_fd);

// The internal-error envelope, from the writer or, should that fail, the
// fixed text.
std::string internal_error_payload();

// The whole command on the process's standard input and output.
int run_stdio();

}  // namespace orvane::contract::solve_json_command
