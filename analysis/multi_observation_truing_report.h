// The report of multi-observation truing: a text report, two CSV blocks
// (observations, then the fit) or pretty JSON (keys in byte order, an
// infinite condition number as null). PDF is refused on standard error, and
// that is not a failure.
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

namespace orvane::cli {

// Writes the report to standard output (the PDF refusal to standard error).
void display_multi_truing_result(const MultiTruingReport& report, DropUnit drop_unit,
                                 bool imperial, std::optional<double> chrono_velocity_fps,
                                 OutputFormat format);

// The same on the given streams.
void write_multi_truing_result(std::ostream& out, std::ostream& err,
                               const MultiTruingReport& report, DropUnit drop_unit, bool imperial,
                               std::optional<double> chrono_velocity_fps, OutputFormat format);

}  // namespace orvane::cli
