/*
 * Builds the note a table prints when one of its trajectories ends before a swept range, saying
 * why and where the path ended.
 */
#include "commands/report_text.h"

#include "engine/terminal_endpoint.h"

namespace orvane::commands {

std::string path_end_note(std::string_view trajectory, const analysis::PathEnd& end,
                          const base::CommandUnits& units, std::string_view left_out) {
  std::string reached;
  // Each termination reason gets its own phrase; the time-limit phrase quotes the engine's
  // constant in seconds.
  switch (end.reason) {
    case engine::TerminationReason::MaxRange:
      reached = "reaches the end of its solve";
      break;
    case engine::TerminationReason::GroundThreshold:
      reached = "reaches the ground";
      break;
    case engine::TerminationReason::TimeLimit:
      reached = "reaches the time limit of " + base::format_number(engine::terminal_endpoint::kTimeLimitS) + " s";
      break;
    case engine::TerminationReason::VelocityFloor:
      reached = "falls to the velocity floor";
      break;
  }
  // The end distance is converted to the command's unit and rounded, so 461.2 m prints as "461 m".
  return "note: " + std::string(trajectory) + " " + reached + " at " +
         base::format_fixed(units.distance_from_m(end.distance_m), 0) + " " +
         std::string(units.distance_label()) + "; " + std::string(left_out) + "\n";
}

}  // namespace orvane::commands
