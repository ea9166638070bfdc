/*
 * Checks a single observation, then bisects the muzzle velocity until the drop model's drop in MIL
 * matches the measured drop. One TruingDropModel serves every evaluation.
 */
#include "analysis/velocity_truing.h"

#include <cmath>
#include <utility>

#include "analysis/multi_observation_truing.h"

namespace orvane::analysis {

using truing::kBisectionHighFps;
using truing::kBisectionLowFps;
using truing::kHighConfidenceMil;
using truing::kMatchToleranceMil;
using truing::kMaxEvaluations;
using truing::kMediumConfidenceMil;
using truing::kNarrowestIntervalFps;

base::Result<void, std::string> check_single_observation(double range_yd, double measured_drop_mil) {
  // The range message comes from observation_range_fault, shared with multi-observation truing.
  if (auto fault = observation_range_fault(range_yd)) return base::Err(std::move(*fault));
  if (!std::isfinite(measured_drop_mil)) return base::Err("observation drop must be finite");
  return {};
}

base::Result<LocalTrueVelocityResult, TruingError> calculate_true_velocity_local(
    const TruingShot& shot, double measured_drop_mil, double range_yd, double bc) {
  const TruingDropModel model(shot);
  double low = kBisectionLowFps;
  double high = kBisectionHighFps;
  LocalTrueVelocityResult result;
  // Counting from 1 makes iterations include the evaluation that matches or ends the search.
  for (std::int32_t evaluations = 1;; ++evaluations) {
    const double velocity = (high + low) / 2.0;
    auto drop = model.drop_at(velocity, bc, range_yd, /*interpolate=*/true);
    if (!drop) return base::Err(std::move(drop).error());
    // Example: a 0.5 m drop at 300 m gives 0.5 / 300 × 1000 ≈ 1.667 MIL.
    const double computed = drop->drop_m / drop->distance_m * base::kMilPerRadian;
    const double difference = computed - measured_drop_mil;
    // Recorded before the tests, so a search that stops by break still reports its last
    // evaluation.
    result.final_error_mil = difference;
    result.calculated_drop_mil = computed;
    result.iterations = evaluations;
    if (std::fabs(difference) < kMatchToleranceMil) {
      result.effective_velocity_fps = velocity;
      result.confidence = std::fabs(difference) < kHighConfidenceMil ? "high" : "medium";
      return result;
    }
    if (computed > measured_drop_mil) {
      low = velocity;  // drops too much: too slow
    } else {
      high = velocity;
    }
    if (std::fabs(high - low) < kNarrowestIntervalFps || evaluations == kMaxEvaluations) break;
  }
  // The reported velocity is the midpoint of the narrowed interval, not the last velocity tried.
  result.effective_velocity_fps = (low + high) / 2.0;
  result.confidence =
      std::fabs(result.final_error_mil) < kMediumConfidenceMil ? "medium" : "low";
  return result;
}

}  // namespace orvane::analysis
