/*
 * Both handlers ignore their record and unit system and return the status of the matching
 * standard-input front end.
 */
#include "commands/machine_interfaces.h"

#include "contract/mcp_command.h"
#include "contract/solve_json_command.h"

namespace orvane::commands {

CommandOutcome run_solve_json(SolveJson&&, base::UnitSystem) { return contract::solve_json_command::run_stdio(); }

CommandOutcome run_mcp(Mcp&&, base::UnitSystem) { return contract::mcp_command::run_stdio(); }

}  // namespace orvane::commands
