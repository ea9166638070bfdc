// The `trajectory` command: resolves every input (command line, CSV rows,
// saved profile, defaults), converts it to SI, adds BC segments, the custom
// drag curve and wind segments, zeroes when a zero distance is known, and
// runs the local solve and report.
//
// Not available in this build, each ending with status 1 and a message:
// BC correction tables and BC5D tables (--bc-table, --bc-table-dir,
// --bc-table-auto, --bc-table-url, --bc-table-refresh, --print-bc-segments),
// the online modes (--online, --compare) and --output pdf.
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::cli {

CommandOutcome run_trajectory_command(Trajectory&& args, UnitSystem units);

}  // namespace orvane::cli
