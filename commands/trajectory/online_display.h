// The report of a trajectory computed by the online service.
//
// display_api_trajectory_result writes the service's answer on `out`
// (standard output for the command) in the chosen format, converting units
// and nothing more:
//   - table: a framed summary (corrections, at most three and each cut to 32
//     characters; BC confidence in percent; time of flight; zero angle in
//     degrees; maximum ordinate, impact velocity and energy when given) and,
//     with `full`, the points thinned to about 20 rows (every n / 20-th and
//     the last);
//   - CSV: with `full` every point, else a metric,value,unit summary;
//   - JSON: one document with its keys in byte order, SI units, absent values
//     as null;
//   - PDF is refused: the command ends with status 0 and the program's entry
//     writes "Error: PDF output is not supported for API trajectory
//     results." and a hint to use the local calculation on standard error.
// Texts from the service are made printable first (control characters
// replaced), and in CSV they are quoted when they hold a comma, quote or
// line break; JSON carries them exactly, escaped.
//
// write_api_comparison writes the `--compare` box: the first ten
// points of the answer beside the local solve's drop at the same distance.
#pragma once

#include <optional>
#include <ostream>

#include "base/result.h"
#include "base/value_enums.h"
#include "commands/command_handlers.h"
#include "engine/trajectory_result.h"
#include "online/api_client.h"

namespace orvane::commands {

// Rows of the --compare box.
inline constexpr std::size_t kComparedPoints = 10;

CommandOutcome display_api_trajectory_result(std::ostream& out, const online::TrajectoryResponse& response,
                                             base::OutputFormat output, base::UnitSystem units, bool full);

// The comparison box; `local` is the local solve (nothing when it failed)
// and `line_of_sight_height_m` the height of the sight line at the muzzle
// (bore height plus sight height), from which the local drop is measured.
void write_api_comparison(std::ostream& out, const online::TrajectoryResponse& response,
                          const engine::TrajectoryResult* local, double line_of_sight_height_m,
                          base::UnitSystem units);

}  // namespace orvane::commands
