// `trajectory --online` and `--compare`: the shot of a complete
// TrajectoryConfig asked of the online calculation service.
//
// The consent comes first: a refusal ends the command with "Cannot use
// --online without accepting Terms of Service." (under --compare too); when
// the check itself fails (the terms cannot be fetched, say) a warning says
// so and the request is sent anyway. The request carries the shot in SI
// units (zeroed at the known zero distance, else at 100 yd or 100 m; twist,
// latitude, longitude and shot direction only when known). A failed request
// ends with "Error: API request failed: ..." and a hint, or with
// --offline-fallback warns and runs the local solve and report instead.
// An answer is printed by display_api_trajectory_result, or with --compare
// beside a local solve of the same shot (the local column uses the station
// values exactly as the local report does).
#pragma once

#include <optional>

#include "commands/command_handlers.h"
#include "commands/command_records.h"
#include "commands/trajectory/trajectory_run.h"
#include "online/api_client.h"

namespace orvane::commands {

// The request for the shot; `zero_distance_m` is the known zero, if any.
// The error is the builder's, as "Failed to build API request: ...".
base::Result<online::TrajectoryRequest> online_trajectory_request(const Trajectory& args,
                                                                  const TrajectoryConfig& config,
                                                                  std::optional<double> zero_distance_m);

CommandOutcome run_online_trajectory(const Trajectory& args, const TrajectoryConfig& config,
                                     std::optional<double> zero_distance_m);

}  // namespace orvane::commands
