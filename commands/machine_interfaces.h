// The handlers of `solve-json` and `mcp`: both hand standard input and
// output to the solve contract's front ends and end with the status those
// return, unchanged (see contract/solve_json_command.h and
// contract/mcp_command.h). The global unit system does not apply to them.
#pragma once

#include "commands/command_handlers.h"

namespace orvane::commands {

CommandOutcome run_solve_json(SolveJson&& record, base::UnitSystem units);
CommandOutcome run_mcp(Mcp&& record, base::UnitSystem units);

}  // namespace orvane::commands
