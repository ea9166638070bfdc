// The `trajectory` command: resolves every input (command line, CSV rows,
// saved profile, defaults), converts it to SI, corrects the BC from BC
// tables (see trajectory_tables.h), adds BC segments, the custom drag curve
// and wind segments, zeroes when a zero distance is known, and runs the local
// solve and report, or asks the online service (--online, --compare; see
// trajectory_online.h).
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::commands {

CommandOutcome run_trajectory_command(Trajectory&& args, base::UnitSystem units);

}  // namespace orvane::commands
