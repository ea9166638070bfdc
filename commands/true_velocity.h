// The `true-velocity` command: the effective muzzle velocity behind an
// observed drop, and with --observed the velocity and BC behind several.
//
// The command works in its own unit system (its --units, which the parser
// also fills from the global one). A single observation is checked first of
// all (positive finite range, finite drop). Then the temperature and the
// pressure are resolved, every value is converted to imperial units (°F,
// inHg, ft, yd, ft/s, grains, inches; sight height 2 in / 50 mm when absent)
// and one road is taken:
//   - several observations: the local multi-observation fit and its report;
//   - one observation with --offline: "Calculating effective velocity
//     locally..." on standard error, the local bisection and the velocity
//     truing report (with the chronograph adjustment when --chrono-velocity
//     is given); a failure prints "Error: Local calculation failed: {}".
//
// Not available in this build, each ending with status 1 and a message: a
// single observation without --offline (the online calculation service,
// with or without --offline-fallback) and the BC5D tables (--bc-table-dir,
// --bc-table-auto, --bc-table-url).
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::cli {

CommandOutcome run_true_velocity(TrueVelocity&& args, UnitSystem units);

}  // namespace orvane::cli
