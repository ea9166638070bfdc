/*
 * Resolves a version-1 solve request and returns its resolution error; a request that resolves
 * still ends in a SolveFailed error.
 */
#include "engine/solve_v1.h"

#include "engine/solve_resolution_v1.h"

namespace orvane::solve_json {

Result<SolveSuccessV1, SolveErrorV1> solve_v1(SolveRequestV1 request) {
  Result<ResolutionV1, SolveErrorV1> resolution = resolve_request_v1(request);
  if (!resolution) return Err(std::move(resolution).error());
  return Err(SolveErrorV1{SolveErrorCodeV1::SolveFailed, "the trajectory engine is not part of this build yet", {}});
}

}  // namespace orvane::solve_json
