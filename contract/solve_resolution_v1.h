// Resolution of a decoded solve-json v1 request: every value is checked for
// meaning (finite, positive, in range, members that exclude or require each
// other), every absent member takes its default, and each default, estimate
// and standard-atmosphere value is recorded as an assumption; caveats about
// a result computed as asked are recorded as warnings. The sections are
// worked through in a fixed order and the first failed check is the answer;
// no notice survives a failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "contract/solve_envelope_v1.h"
#include "contract/solve_request_v1.h"

namespace orvane::contract::solve_json {

// A wind segment in the engine's units.
struct EngineWindSegmentV1 {
  double speed_kmh = 0;
  double direction_deg = 0;
  double until_distance_m = 0;
  double vertical_speed_mps = 0;
};

struct ResolutionV1 {
  ResolvedRequestV1 resolved;
  double projectile_length_m = 0;                   // supplied, else the estimate
  std::vector<EngineWindSegmentV1> engine_segments; // empty for constant wind
  double required_range_m = 0;                      // max(max range, zero distance)
  std::vector<SolveNoticeV1> assumptions;
  std::vector<SolveNoticeV1> warnings;
};

base::Result<ResolutionV1, SolveErrorV1> resolve_request_v1(const SolveRequestV1& request);

// The effect switches (steps of their own, so that any record handed to the
// solve is checked for the magnus / enhanced spin drift conflict).
base::Result<ResolvedEffectsV1, SolveErrorV1> resolve_effects(const EffectsV1& effects, bool latitude_supplied,
                                                        std::vector<SolveNoticeV1>& assumptions,
                                                        std::vector<SolveNoticeV1>& warnings);
base::Result<double, SolveErrorV1> resolve_sampling(std::optional<double> interval_m,
                                              std::vector<SolveNoticeV1>& assumptions);

SolveNoticeV1 notice(std::string code, std::string message, std::string path);

}  // namespace orvane::contract::solve_json
