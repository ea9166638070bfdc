// The `stability` command: the gyroscopic stability factor (Miller) of a
// projectile for the given twist, with a verdict and the slowest twists
// that still give factors of 1.5 and 1.0 (analysis/twist_search.h).
//
// Mass and diameter come from the command line or a saved profile, the
// velocity from the command line or 2700 ft/s (823 m/s); length and twist
// are required options. Nothing else is refused: a zero twist, length or
// diameter gives the factor 0, a negative velocity NaN ("UNSTABLE"; JSON
// null). The report shows the values as entered, prints a framed table
// (table and pdf), CSV or JSON (keys in byte order, factor and twists
// rounded to two decimals with halves away from zero). --altitude changes
// nothing.
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::commands {

inline constexpr double kFullyStableFactor = 1.5;
inline constexpr double kMarginallyStableFactor = 1.0;

CommandOutcome run_stability(Stability&& args, base::UnitSystem units);

}  // namespace orvane::commands
