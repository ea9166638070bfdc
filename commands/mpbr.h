// The `mpbr` command: the maximum point-blank range of a load for a vital
// zone of a given diameter.
//
// The optimal zero is the longest zero distance whose trajectory rises no
// more than half the vital zone above the line of sight: a bisection over
// the zero distance (50 to 2000 yd, or 50 to 2000 m), at most 60 trials,
// each a zeroing and a sampled solve to 1.5 × the trial distance, that ends
// once the highest ordinate is within 1 mm of half the vital zone; a trial
// whose zeroing or solve fails only lowers the upper bound. The trajectory
// of the optimal zero, solved to twice that distance with a sample every
// yard, gives the near and far zero (where it crosses the line of sight) and
// the point-blank range (where it falls half the vital zone below it), with
// the impact velocity and energy there. The maximum ordinate reported is the
// one of the last successful trial.
//
// Prints a boxed text report (table and pdf), CSV or JSON (keys in byte
// order). A failed final zeroing or solve ends the command with the
// engine's error before anything is printed.
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::commands {

inline constexpr int kMaxMpbrTrials = 60;
inline constexpr double kMpbrOrdinateToleranceM = 0.001;
inline constexpr double kMpbrSampleIntervalM = 0.9144;
inline constexpr double kMpbrTrialSpanFactor = 1.5;
inline constexpr double kMpbrFinalSpanFactor = 2.0;
inline constexpr double kNearZeroMinDistanceM = 5.0;

CommandOutcome run_mpbr(Mpbr&& args, base::UnitSystem units);

}  // namespace orvane::commands
