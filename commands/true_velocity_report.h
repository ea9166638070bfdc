// The report of single-observation velocity truing, whether the answer came
// from the local bisection or from the online service: pretty JSON (keys in
// byte order, non-finite numbers as null), one CSV row under its header, or
// the framed "VELOCITY TRUING RESULTS" table (60 columns inside the frame; a
// few lines are narrower, as they have always been). PDF is refused: the
// command ends with status 0 and the refusal on standard error.
//
// The caller fills every value; the report only converts the velocity
// adjustment (ft/s) to m/s under metric units. The percentage is never
// converted. The adjustment and the percentage are each shown only when
// present; in the table the percentage line belongs to the adjustment block.
// The confidence word may come from the online service: the table and CSV
// show it with control characters replaced, and CSV quotes it when it holds
// a comma, a quote or a line break, so that it stays one field of one row;
// JSON carries it exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "base/value_enums.h"
#include "commands/command_handlers.h"

namespace orvane::commands {

struct VelocityTruingDisplay {
  std::string velocity_unit = "fps";  // "fps" (imperial) or "m/s" (metric)
  std::optional<double> velocity_adjustment_fps;
  std::optional<double> adjustment_percent;
  std::string confidence;
  std::int32_t iterations = 0;
  double effective_velocity = 0.0;  // already in velocity_unit
  double final_error_mil = 0.0;
  double calculated_drop_mil = 0.0;
  double measured_drop_mil = 0.0;
  bool imperial = true;
  bool used_bc_table = false;  // BC segments from a BC5D table took part
};

// Writes the report on standard output, or gives the PDF refusal.
CommandOutcome display_true_velocity_result(const VelocityTruingDisplay& result, base::OutputFormat format);

// The same on the given stream.
CommandOutcome write_true_velocity_result(std::ostream& out, const VelocityTruingDisplay& result,
                                          base::OutputFormat format);

// How both truing reports refuse PDF: "Error: PDF output is not supported
// for velocity truing results." and the hint.
CommandOutcome refuse_velocity_truing_pdf();

}  // namespace orvane::commands
