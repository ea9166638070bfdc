// The `estimate-bc` command: the ballistic coefficient, for G1, G7 or both,
// that best reproduces observed drops and/or velocities (the grid search of
// analysis/bc_grid_search.h), printed as a table, CSV or JSON.
//
// Preparation, in order; each failure is a top-level error (status 1):
//   1. the numbers become SI units (temperature and pressure are not range
//      checked; a missing sight height is 0.05 m, temperature 15 °C and
//      pressure 1013.25 hPa, in both unit systems);
//   2. drop pairs come from --data, else from --distance1/--drop1/
//      --distance2/--drop2 when all four are given (some of them alone give
//      none, silently); velocity pairs from --velocity-data; a malformed
//      text ends the run with the parser's message;
//   3. with neither drop nor velocity pairs: kNoDataMessage;
//   4. the drag-model text, trimmed and lower-cased: "g1", "g7", or "both",
//      "all", "g1g7", "g1,g7" for both; anything else is refused;
//   5. drop data without --zero-range that has a point within
//      kZeroedDropM of the line and another beyond kClearlyDroppedM looks
//      like a zeroed dope card: a two-line warning names the distance of
//      the first point with the smallest drop, and the fit goes on.
// run_bc_estimation_multi then fits every variant and prints them once, at
// the end; PDF is refused after the fits, with status 0.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/bc_grid_search.h"
#include "base/result.h"
#include "base/value_enums.h"
#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::commands {

inline constexpr double kZeroedDropM = 0.05;
inline constexpr double kClearlyDroppedM = 0.25;
inline constexpr std::string_view kNoDataMessage =
    "No data provided. Supply drop data (--data \"d,drop;...\" or "
    "--distance1/--drop1/--distance2/--drop2) and/or velocity data (--velocity-data "
    "\"d,vel;...\").";

// The drag models a --drag-model text asks for, in fitting order, or the
// message that refuses it.
base::Result<std::vector<engine::DragModel>> parse_drag_model_list(std::string_view text);

// The request of steps 1 to 4 above, or the first failure.
base::Result<analysis::BcEstimationRequest, ProgramError> bc_estimation_request(const EstimateBC& args,
                                                                                base::UnitSystem units);

// The two lines of step 5's warning, or nothing.
std::string zeroed_drops_warning(const analysis::BcEstimationRequest& request);

// The fitted variants in `output`'s form (nothing for pdf).
void write_bc_estimation(std::ostream& out, const analysis::BcEstimationRequest& request,
                         const std::vector<analysis::BcEstimateVariant>& variants, base::OutputFormat output);

// Fits every variant of `request` and prints them in `output`'s form; the
// engine's error when a fit finds no usable candidate (nothing printed).
CommandOutcome run_bc_estimation_multi(const analysis::BcEstimationRequest& request, base::OutputFormat output);

CommandOutcome run_estimate_bc(EstimateBC&& args, base::UnitSystem units);

}  // namespace orvane::commands
