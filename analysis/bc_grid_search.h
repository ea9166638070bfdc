// BC estimation by grid search: the ballistic coefficient that best
// reproduces observed drops or velocities, per drag model and kind of data.
//
// parse_data_pairs reads the "dist,value;dist,value;..." texts of
// --data and --velocity-data: white space, then single quotes, then double
// quotes are trimmed from both ends; the pieces between semicolons are
// trimmed and empty ones skipped; each piece is exactly two trimmed numbers
// around a comma (the command program's number syntax, so "nan" and "inf"
// read as numbers). The pairs keep the command line's units.
//
// estimate_bc_variants runs one fit (a variant) for each drag model in the
// order given and, within it, for the drop set and then the velocity set,
// each only when it holds pairs. A fit scores candidates with the engine's
// BC-fit objective (engine/bc_fit.h): drops are zeroed at the zero range
// when one is given and then measured below the sight height, else below
// the bore (reference height 0); velocities are never zeroed. The coarse
// pass walks the drag model's search range from its low end in steps of
// kCoarseBcStep while the candidate is at most the high end + kCandidateSlack;
// the fine pass walks steps of kFineBcStep from max(low, best − kFineHalfWidth)
// to min(high, best + kFineHalfWidth) + kCandidateSlack. Candidates are made
// by repeated addition, never as start + i × step. A candidate replaces the
// best only when its score is strictly smaller: the best starts at the
// largest finite double, so no score that is not finite is ever taken, and
// of equal scores the first stays. The fine pass starts from the coarse
// pass's best score.
//
// Candidates are scored on all hardware threads (base/parallel_for.h), the
// coarse passes of every fit at once and then the fine passes, and each
// winner is picked in candidate order afterwards, so the result is exactly
// that of one thread searching fit after fit.
//
// A fit in which no candidate has a usable score ends the whole estimation
// with kNoUsableBcMessage; nothing of the other fits is returned. The RMS is
// √(best score / pairs), shown in inches (imperial) or metres for drops and
// ft/s (imperial) or m/s for velocities. A fit whose BC lies within
// kLimitMarginBc of either end of the search range hit the search limit: the
// data did not determine a real value.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/bc_fit.h"
#include "engine/cli_api.h"
#include "engine/drag.h"

namespace orvane::analysis {

inline constexpr double kCoarseBcStep = 0.01;
inline constexpr double kFineBcStep = 0.001;
inline constexpr double kFineHalfWidth = 0.01;
inline constexpr double kCandidateSlack = 1e-9;
inline constexpr double kLimitMarginBc = 0.011;
inline constexpr std::string_view kNoUsableBcMessage =
    "Unable to estimate BC from provided data. Check that the values and units are correct.";

// One (distance, value) pair as typed, in the command line's units.
struct DataPair {
  double distance = 0.0;
  double value = 0.0;
  friend bool operator==(const DataPair&, const DataPair&) = default;
};

base::Result<std::vector<DataPair>> parse_data_pairs(std::string_view text);

// The kind of data of a fit.
enum class FitBasis : std::uint8_t { Drop = 0, Velocity = 1 };
// "drop" or "velocity".
std::string_view fit_basis_text(FitBasis basis);

// The BCs a fit may choose from: G1 0.1 to 1.2, G7 0.05 to 0.7.
struct BcSearchRange {
  double lowest_bc = 0.0;
  double highest_bc = 0.0;
};
BcSearchRange bc_search_range(engine::DragModel model);

std::vector<double> coarse_bc_candidates(BcSearchRange range);
std::vector<double> fine_bc_candidates(BcSearchRange range, double coarse_best_bc);

// The best candidate so far: none yet, at the largest finite score.
struct BcSearchBest {
  double bc = std::numeric_limits<double>::quiet_NaN();
  double score = std::numeric_limits<double>::max();
};
// Walks the candidates in order and takes each one whose score is strictly
// smaller than the best so far; scores[i] belongs to candidates[i].
void take_better_candidates(std::span<const double> candidates,
                            std::span<const std::optional<double>> scores, BcSearchBest& best);

// Everything the fits need, SI units.
struct BcEstimationRequest {
  std::vector<engine::BcFitObservation> drop_pairs;      // m, m below the line
  std::vector<engine::BcFitObservation> velocity_pairs;  // m, m/s
  std::vector<engine::DragModel> drag_models;                     // fitted in this order
  double muzzle_velocity_mps = 0.0;
  double mass_kg = 0.0;
  double diameter_m = 0.0;
  std::optional<double> zero_range_m;
  double sight_height_m = 0.0;
  engine::AtmosphericConditions atmosphere;
  bool imperial = true;  // the RMS display unit
};

// The result of one fit.
struct BcEstimateVariant {
  engine::DragModel drag_model = engine::DragModel::G1;
  FitBasis basis = FitBasis::Drop;
  double bc = 0.0;
  double rms = 0.0;           // in rms_unit
  std::string_view rms_unit;  // "in", "m", "fps" or "m/s"
  std::size_t point_count = 0;
  bool hit_limit = false;
};

base::Result<std::vector<BcEstimateVariant>, engine::OrvaneError> estimate_bc_variants(
    const BcEstimationRequest& request);

}  // namespace orvane::analysis
