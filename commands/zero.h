// The `zero` command: the launch angle at which a projectile fired in calm
// air under the given station atmosphere passes a target at a distance and
// height relative to the line of sight.
//
// The temperature and then the pressure are checked first (their range
// errors end the run before anything is computed). Inputs become SI units,
// a missing sight height being 2 in or 50 mm; a custom drag deck replaces
// the G1 curve. The record is zeroed at the target distance for the height
// target height + sight height, then solved at that angle out to
// kZeroSolveRangeFactor × the target distance. The report gives the angle in
// degrees, MOA (60 per degree) and mrad, the maximum ordinate (the highest
// point of the path) and, in JSON, the sight adjustment in MOA and the
// point-blank range: where the path first falls more than
// kPointBlankToleranceM below the line of sight after being within it, else
// the distance the solve reached.
// Table (yards or metres), CSV (the ordinate always in metres) or JSON (keys
// in byte order); PDF is refused after the calculation, with status 0.
// Engine errors end the run as top-level errors.
#pragma once

#include <optional>

#include "commands/command_handlers.h"
#include "commands/command_records.h"
#include "engine/trajectory_result.h"

namespace orvane::commands {

inline constexpr double kZeroSolveRangeFactor = 3.0;
inline constexpr double kPointBlankToleranceM = 0.05;

// The point-blank range of a zeroed path (m): the distance at which the path
// crosses kPointBlankToleranceM below the line of sight (rising from
// sight_height_m by target_height_m / target_distance_m per metre), found on
// the straight line between the first point below that band that follows a
// point within it and the point before it (a point exactly on the band's edge
// is within it, so the crossing may be that point); the path's max_range
// when no point falls below the band after one within it. Points below the
// band before the first one within it are skipped. A comparison with a
// number that is not finite counts as not within; a crossing that cannot be
// computed (a height that is not a number) is that point's x.
double point_blank_range_m(const engine::TrajectoryResult& path, double sight_height_m,
                           double target_height_m, double target_distance_m);

CommandOutcome run_zero(Zero&& args, base::UnitSystem units);

}  // namespace orvane::commands
