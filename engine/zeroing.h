// Zeroing: the launch elevation at which the path passes a target height at
// a zero distance.
//
// Each trial solves a copy of the solver at a trial angle, without cant or
// aerodynamic jump, out to twice the zero distance, and reads the height y
// of the path at the zero distance. The trial's flight stops at its first
// point past the zero distance: the points up to there are those of the
// whole flight, so the height is the same. The height is compared in the engine
// frame, whose x axis already runs along the (possibly inclined) line of
// sight, so the target height is relative to that line for any shooting
// angle. The search brackets the zero in [0, 0.2] rad (widened to 0.4, 0.6
// or 0.785 rad when both first trials pass below the target) and bisects at
// most 60 times. On success the angle is written into the solver's
// `inputs.muzzle_angle`; on failure the solver is unchanged.
//
// The operations are members of engine::TrajectorySolver
// (calculate_and_set_zero_angle, zero_trial_height_at) and the free
// engine::calculate_zero_angle_with_conditions.
#pragma once

namespace orvane::engine::zeroing {

inline constexpr double kFirstBracketRad = 0.2;
inline constexpr double kWiderTrialAnglesRad[] = {0.4, 0.6000000000000001, 0.785};
inline constexpr int kMaxBisections = 60;
inline constexpr double kHeightToleranceM = 1e-4;
inline constexpr double kLooseHeightToleranceM = 0.01;
inline constexpr double kBracketWidthLimitRad = 1e-7;

}  // namespace orvane::engine::zeroing
