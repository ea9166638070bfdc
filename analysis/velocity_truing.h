// Single-observation velocity truing: the muzzle velocity whose computed drop
// at one range matches one measured drop (MIL).
//
// Bisection over 1500..4500 ft/s with the truing drop model, the drop taken
// at the range itself (interpolated between the two solver points around
// it): the drop in MIL is drop / range * 1000. The solver's points lie up to
// a whole adaptive step (metres) apart, so the first point at or beyond the
// range would compare the measured drop with one from farther out, and
// return a velocity tens of ft/s too fast at short range. Each evaluation
// at the interval's midpoint v:
//   - |computed - measured| < 0.01 MIL ends the search at v, confidence
//     "high" below 0.005 MIL, else "medium";
//   - otherwise a computed drop larger than the measured one means v is too
//     slow (low = v), anything else (a NaN drop too) high = v;
//   - the search stops once the interval is narrower than 0.5 ft/s (13
//     evaluations) or after 50 evaluations, and reports the midpoint of the
//     narrowed interval: "medium" when the last difference was below 0.1 MIL,
//     else "low".
// The final error and calculated drop are those of the last evaluation, the
// error signed (positive when the computed drop is larger). A drop that no
// velocity in the band can produce is not an error: the search runs to the
// band's edge and says "low". Any drop-model error ends the search with that
// error unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/truing_drop_model.h"
#include "base/result.h"

namespace orvane::analysis {

namespace truing {
inline constexpr double kBisectionLowFps = 1500.0;
inline constexpr double kBisectionHighFps = 4500.0;
inline constexpr double kMatchToleranceMil = 0.01;
inline constexpr double kHighConfidenceMil = 0.005;
inline constexpr double kMediumConfidenceMil = 0.1;
inline constexpr double kNarrowestIntervalFps = 0.5;
inline constexpr std::int32_t kMaxEvaluations = 50;
}  // namespace truing

struct LocalTrueVelocityResult {
  std::string confidence;  // "high", "medium" or "low"
  double effective_velocity_fps = 0.0;
  double final_error_mil = 0.0;      // computed - measured, last evaluation
  double calculated_drop_mil = 0.0;  // last evaluation
  std::int32_t iterations = 0;       // drop-model evaluations made
};

// The single observation must be usable before anything is computed: a range
// that is not a positive finite distance would take the drop at the muzzle
// (an infinite angle), and a drop that is not finite would drive the search
// to the band's edge, both still reported as a result. Gives
// "observation range must be a positive finite distance (got {})" (range in
// yards) or "observation drop must be finite". A drop of 0 is kept: the
// search reports how close the band can come to it.
base::Result<void, std::string> check_single_observation(double range_yd, double measured_drop_mil);

base::Result<LocalTrueVelocityResult, TruingError> calculate_true_velocity_local(
    const TruingShot& shot, double measured_drop_mil, double range_yd, double bc);

}  // namespace orvane::analysis
