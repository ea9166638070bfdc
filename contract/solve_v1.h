// The solve of one solve-json v1 request: resolution of every value with its
// defaults and notices, conversion into the engine's records, zeroing and the
// solve on one solver whose station conditions are marked as resolved,
// observations at the requested interval and the summary. One call, one
// answer: a success record, or the first error (the notices gathered so far
// are then dropped).
#pragma once

#include "base/result.h"
#include "contract/solve_envelope_v1.h"
#include "contract/solve_request_v1.h"

namespace orvane::contract::solve_json {

base::Result<SolveSuccessV1, SolveErrorV1> solve_v1(SolveRequestV1 request);

}  // namespace orvane::contract::solve_json
