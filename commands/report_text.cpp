#include "commands/report_text.h"

#include "engine/terminal_endpoint.h"

namespace orvane::cli {

std::string path_end_note(std::string_view trajectory, const PathEnd& end,
                          const CommandUnits& units, std::string_view left_out) {
  std::string reached;
  switch (end.reason) {
    case TerminationReason::MaxRange:
      reached = "reaches the end of its solve";
      break;
    case TerminationReason::GroundThreshold:
      reached = "reaches the ground";
      break;
    case TerminationReason::TimeLimit:
      reached = "reaches the time limit of " + format_number(terminal_endpoint::kTimeLimitS) + " s";
      break;
    case TerminationReason::VelocityFloor:
      reached = "falls to the velocity floor";
      break;
  }
  return "note: " + std::string(trajectory) + " " + reached + " at " +
         format_fixed(units.distance_from_m(end.distance_m), 0) + " " +
         std::string(units.distance_label()) + "; " + std::string(left_out) + "\n";
}

}  // namespace orvane::cli
