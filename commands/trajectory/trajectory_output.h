// The machine-readable trajectory reports.
//
// JSON: one pretty document (two-space indent, members in declared order,
// non-finite numbers as null) with the summary, the optional physics
// outputs, every point with --full and a legend. Its points use a world
// frame of their own: x lateral (positive right), y height above the
// ground, z downrange.
//
// CSV: the summary (metric,value,unit); with --full every engine point, or
// every fixed-interval sample when the solve produced samples.
#pragma once

#include <ostream>
#include <string>

#include "commands/trajectory/trajectory_run.h"

namespace orvane::commands {

// The JSON document as text, without the final line feed.
std::string trajectory_json_text(const TrajectoryConfig& config,
                                 const engine::TrajectoryResult& result,
                                 const TrajectoryEstimates& estimates);

base::Result<void, ProgramError> write_trajectory_json(std::ostream& out, const TrajectoryConfig& config,
                                       const engine::TrajectoryResult& result,
                                       const TrajectoryEstimates& estimates);

void write_trajectory_csv(std::ostream& out, const TrajectoryConfig& config,
                          const engine::TrajectoryResult& result,
                          const TrajectoryEstimates& estimates);

}  // namespace orvane::commands
