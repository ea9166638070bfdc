// The `trajectory` command: resolves every input (command line, CSV rows,
// saved profile, defaults), converts it to SI, adds BC segments, the custom
// drag curve and wind segments, zeroes when a zero distance is known, and
// runs the local solve and report, or asks the online service
// (--online, --compare; see trajectory_online.h).
//
// Not available in this build, each ending with status 1 and a message:
// BC correction tables and BC5D tables (--bc-table, --bc-table-dir,
// --bc-table-auto, --bc-table-url, --bc-table-refresh, --print-bc-segments).
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::cli {

CommandOutcome run_trajectory_command(Trajectory&& args, UnitSystem units);

}  // namespace orvane::cli
