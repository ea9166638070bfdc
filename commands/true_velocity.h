// The `true-velocity` command: the effective muzzle velocity behind an
// observed drop, and with --observed the velocity and BC behind several.
//
// The command works in its own unit system (its --units, which the parser
// also fills from the global one). A single observation is checked first of
// all (positive finite range, finite drop). Then the temperature and the
// pressure are resolved, every value is converted to imperial units (°F,
// inHg, ft, yd, ft/s, grains, inches; sight height 2 in / 50 mm when absent)
// and, with --bc-table-dir (or --bc-table-auto, which downloads the table of
// the caliber; a failed download only warns), velocity-band BC segments are
// derived from the caliber's BC5D table. Then one road is taken:
//   - several observations: the local multi-observation fit
//     (analysis/multi_observation_truing.h), after "Fitting N observations
//     (joint MV+BC calibration)..." on standard error, and its report
//     (true_velocity_fit_report.h);
//   - one observation with --offline: "Calculating effective velocity
//     locally..." on standard error, the local bisection and the velocity
//     truing report (true_velocity_report.h, with the chronograph
//     adjustment when --chrono-velocity is given); a failure stops with
//     "Error: Local calculation failed: {}";
//   - one observation otherwise: the online calculation service, after the
//     terms-of-service consent (a refusal ends with status 1, and so does a
//     consent check that fails), with the service's own adjustment pair in
//     the report; a failed request ends with "API Error: {}" and a hint, or
//     with --offline-fallback falls back to the local bisection.
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::commands {

CommandOutcome run_true_velocity(TrueVelocity&& args, base::UnitSystem units);

}  // namespace orvane::commands
