#include "commands/machine_interfaces.h"

#include "contract/mcp_command.h"
#include "contract/solve_json_command.h"

namespace orvane::cli {

CommandOutcome run_solve_json(SolveJson&&, UnitSystem) { return solve_json_command::run_stdio(); }

CommandOutcome run_mcp(Mcp&&, UnitSystem) { return mcp_command::run_stdio(); }

}  // namespace orvane::cli
