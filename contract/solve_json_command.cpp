/*
 * Runs one solve-json request end to end: answer reads the bounded input, checks UTF-8, decodes,
 * solves and writes the success envelope, and each failure becomes an error envelope with an exit
 * status from status_for. run_transport wraps answer so any exception becomes the internal-error
 * envelope, and run_stdio adds the line feed and writes the result out. internal_error_payload
 * falls back to a fixed literal when the envelope writer itself throws.
 */
#include "contract/solve_json_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "base/fd_io.h"
#include "base/json_io.h"
#include "contract/solve_envelope_v1.h"
#include "contract/solve_json.h"
#include "contract/solve_v1.h"

namespace orvane::contract::solve_json_command {

namespace {

using solve_json::SolveErrorCodeV1;
using solve_json::SolveErrorV1;

// Written out by hand so the internal-error envelope exists even when the writer cannot produce
// it.
constexpr const char kInternalErrorLiteral[] =
    R"({"schema_version":1,"status":"error","error":{"code":"internal_error","message":"solve-json command failed unexpectedly","path":null,"line":null,"column":null}})";

// Every code not listed, such as InvalidJson, UnknownField or MissingField, is a rejected request
// with status 2.
int status_for(SolveErrorCodeV1 code) {
  switch (code) {
    case SolveErrorCodeV1::ResourceLimit:
    case SolveErrorCodeV1::SolveFailed:
      return 3;
    case SolveErrorCodeV1::IoError:
    case SolveErrorCodeV1::InternalError:
      return 1;
    default:
      return 2;
  }
}

// If writing the error envelope throws, the error's own status is dropped and the internal-error
// envelope goes out with status 1.
TransportResult error_result(const SolveErrorV1& error) {
  try {
    return TransportResult{solve_json::write_error_envelope_compact(error), status_for(error.code)};
  } catch (...) {
    return TransportResult{internal_error_payload(), 1};
  }
}

TransportResult answer(int input_fd) {
  // One byte more than the limit tells an over-long input without reading it all.
  std::string buffer;
  base::Result<void> read = base::io::read_up_to(input_fd, buffer, kRequestLimitBytes + 1);
  if (!read)
    return error_result(SolveErrorV1{SolveErrorCodeV1::IoError,
                                     "failed to read solve-json request from stdin: " + read.error(), {}});
  // A 1,048,577-byte input fills the buffer past the limit and is refused; exactly 1,048,576 bytes
  // goes on to the UTF-8 check.
  if (buffer.size() > kRequestLimitBytes)
    return error_result(SolveErrorV1{SolveErrorCodeV1::ResourceLimit,
                                     "solve-json input exceeds the " + std::to_string(kRequestLimitBytes) +
                                         "-byte limit",
                                     {}});
  // UTF-8 is checked before parsing, and a fault is located by its own line and column.
  if (std::optional<base::json_io::Utf8Fault> fault = base::json_io::find_invalid_utf8(buffer)) {
    return error_result(SolveErrorV1{SolveErrorCodeV1::InvalidJson, "solve-json input is not valid UTF-8 JSON",
                                     solve_json::LineColumn{fault->line, fault->column}});
  }
  auto request = solve_json::decode_solve_request_v1(buffer);
  if (!request) return error_result(request.error());
  auto solved = solve_json::solve_v1(std::move(request).value());
  if (!solved) return error_result(solved.error());
  base::Result<std::string> text = solve_json::write_success_compact(*solved);
  // A success that cannot be written out is answered as an internal error, status 1.
  if (!text) return TransportResult{internal_error_payload(), 1};
  return TransportResult{std::move(text).value(), 0};
}

}  // namespace

std::string internal_error_payload() {
  try {
    return solve_json::write_error_envelope_compact(
        SolveErrorV1{SolveErrorCodeV1::InternalError, "solve-json command failed unexpectedly", {}});
  } catch (...) {
    return kInternalErrorLiteral;
  }
}

TransportResult run_transport(int input_fd) {
  try {
    return answer(input_fd);
  } catch (...) {
    return TransportResult{internal_error_payload(), 1};
  }
}

int run_stdio() {
  TransportResult result = run_transport(STDIN_FILENO);
  result.envelope.push_back('\n');
  // A failed write gives status 1 whatever the answer's own status was.
  if (!base::io::write_all(STDOUT_FILENO, result.envelope)) return 1;
  return result.status;
}

}  // namespace orvane::contract::solve_json_command
