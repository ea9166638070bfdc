// The human-readable trajectory report: a framed summary box, notes on how
// the flight ended, the trajectory points (with --full), the fixed-interval
// samples and, with --plot, two terminal charts (drop and lateral drift
// against range). Display units follow the command's unit system.
#pragma once

#include <ostream>

#include "commands/trajectory/trajectory_run.h"

namespace orvane::commands {

void write_trajectory_table(std::ostream& out, const TrajectoryConfig& config,
                            const engine::TrajectoryResult& result,
                            const TrajectoryEstimates& estimates);

}  // namespace orvane::commands
