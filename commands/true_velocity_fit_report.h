// The report of multi-observation truing: a text report, two CSV blocks
// (observations, then the fit) or pretty JSON (keys in byte order, an
// infinite condition number as null). PDF is refused: the command ends with
// status 0 and the refusal on standard error.
//
// Under metric units the velocity (and a chronograph adjustment) is shown in
// m/s and the ranges in metres; drops, predictions, residuals and the RMS are
// always in the observations' drop unit. With a chronograph velocity c the
// text and JSON also show fitted - c and (fitted - c) / c * 100 % (0 % when
// c is 0).
#pragma once

#include <optional>
#include <ostream>

#include "analysis/multi_observation_truing.h"
#include "base/value_enums.h"
#include "commands/command_handlers.h"

namespace orvane::commands {

// Writes the report on standard output, or gives the PDF refusal.
CommandOutcome display_multi_truing_result(const analysis::MultiTruingReport& report, base::DropUnit drop_unit,
                                           bool imperial, std::optional<double> chrono_velocity_fps,
                                           base::OutputFormat format);

// The same on the given stream.
CommandOutcome write_multi_truing_result(std::ostream& out, const analysis::MultiTruingReport& report,
                                         base::DropUnit drop_unit, bool imperial,
                                         std::optional<double> chrono_velocity_fps, base::OutputFormat format);

}  // namespace orvane::commands
