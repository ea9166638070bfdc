/*
 * Finds, for each planned fit, the ballistic coefficient with the lowest objective score, using a
 * coarse grid pass and then a fine pass around the coarse winner. plan_fits turns the request into
 * one PlannedFit per drag model and non-empty data set, and each fit owns its objective.
 * score_candidates flattens every fit's candidate list into slots, so one parallel_for scores them
 * all and each task writes its own cell. take_better_candidates then folds the scores, in
 * candidate order, into one BcSearchBest per fit, and the fine pass continues from that best.
 * parse_data_pairs is separate text parsing.
 */
#include "analysis/bc_grid_search.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/decimal_reader.h"
#include "base/parallel_for.h"
#include "base/unicode_text.h"
#include "base/unit_factors.h"

namespace orvane::analysis {
namespace {


// Strips every leading and trailing occurrence of c, not just one, so a text made only of c
// becomes empty.
std::string_view trim_char(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

// Splits at every `separator`, keeping empty parts.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // A text ending in the separator yields a trailing empty part, e.g. "1,2;" gives "1,2" and "",
  // and an empty text gives one empty part.
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// One fit: its variant's labels and the objective that scores candidates.
struct PlannedFit {
  engine::DragModel drag_model;
  FitBasis basis;
  // The drag model's range, used for both passes' candidates and for the hit_limit test.
  BcSearchRange range;
  engine::BcFitObjective objective;
};

// Fits come out with the drag model as the outer loop and drop before velocity inside it, and
// estimate_bc_variants returns its variants in this same order.
std::vector<PlannedFit> plan_fits(const BcEstimationRequest& request) {
  struct DataSet {
    FitBasis basis;
    const std::vector<engine::BcFitObservation>* pairs;
  };
  const DataSet sets[] = {{FitBasis::Drop, &request.drop_pairs},
                          {FitBasis::Velocity, &request.velocity_pairs}};
  std::vector<PlannedFit> fits;
  for (engine::DragModel model : request.drag_models) {
    for (const DataSet& set : sets) {
      // A request whose two sets are both empty plans no fit, and estimate_bc_variants then
      // returns an empty list.
      if (set.pairs->empty()) continue;
      // fmax passes over a distance that is not a number.
      double largest_distance_m = 0.0;
      // The largest distance starts at 0, so a set with only negative distances reports 0.
      for (const auto& pair : *set.pairs) largest_distance_m = std::fmax(largest_distance_m, pair.distance_m);
      // zeroed also chooses the reference height below: the sight height when zeroed, else 0.
      const bool zeroed = set.basis == FitBasis::Drop && request.zero_range_m.has_value();
      engine::BcFitContext context;
      context.muzzle_velocity_mps = request.muzzle_velocity_mps;
      context.drag_model = model;
      context.bullet_mass_kg = request.mass_kg;
      context.bullet_diameter_m = request.diameter_m;
      context.sight_height_m = request.sight_height_m;
      if (zeroed) context.zero_range_m = request.zero_range_m;
      context.atmosphere = request.atmosphere;
      context.largest_distance_m = largest_distance_m;
      // Copied, not moved: the same pairs serve every drag model in the outer loop.
      context.observations = *set.pairs;
      context.velocity_basis = set.basis == FitBasis::Velocity;
      context.reference_height_m = zeroed ? request.sight_height_m : 0.0;
      fits.push_back({model, set.basis, bc_search_range(model),
                      engine::estimate_bc_fit(std::move(context))});
    }
  }
  return fits;
}

// Scores candidates[f][j] with fits[f]'s objective, every candidate of
// every fit in one parallel pass; scores[f][j] belongs to candidates[f][j].
std::vector<std::vector<std::optional<double>>> score_candidates(
    const std::vector<PlannedFit>& fits, const std::vector<std::vector<double>>& candidates) {
  struct Slot {
    std::size_t fit;
    std::size_t candidate;
  };
  // One slot per (fit, candidate) gives a flat index space, e.g. a G1 and a G7 coarse pass of 111
  // and 66 candidates give 177 slots.
  std::vector<Slot> slots;
  std::vector<std::vector<std::optional<double>>> scores(fits.size());
  for (std::size_t f = 0; f < fits.size(); ++f) {
    // Every row is sized before the parallel pass, so workers only assign to existing cells and
    // never resize a vector.
    scores[f].resize(candidates[f].size());
    for (std::size_t j = 0; j < candidates[f].size(); ++j) slots.push_back({f, j});
  }
  base::parallel_for(slots.size(), [&](std::size_t i) {
    const Slot slot = slots[i];
    scores[slot.fit][slot.candidate] = fits[slot.fit].objective(candidates[slot.fit][slot.candidate]);
  });
  return scores;
}

}  // namespace

base::Result<std::vector<DataPair>> parse_data_pairs(std::string_view text) {
  // White space is trimmed first, then single quotes, then double quotes, so "'1,2'" loses its
  // double quotes but keeps its single ones.
  const std::string_view body = trim_char(trim_char(base::trim_white_space(text), '\''), '"');
  std::vector<DataPair> pairs;
  for (std::string_view raw_piece : split(body, ';')) {
    const std::string_view piece = base::trim_white_space(raw_piece);
    // Empty pieces come from doubled or trailing semicolons, e.g. "100,2;;200,5;".
    if (piece.empty()) continue;
    const std::vector<std::string_view> parts = split(piece, ',');
    // Exactly one comma is allowed: "100" and "100,2,3" are both refused.
    if (parts.size() != 2) {
      return base::Err("Malformed data pair '" + std::string(piece) + "': expected \"distance,value\".");
    }
    const std::string_view distance_text = base::trim_white_space(parts[0]);
    const std::optional<double> distance = base::read_decimal(distance_text);
    if (!distance) return base::Err("Invalid distance '" + std::string(distance_text) + "'.");
    const std::string_view value_text = base::trim_white_space(parts[1]);
    const std::optional<double> value = base::read_decimal(value_text);
    if (!value) return base::Err("Invalid value '" + std::string(value_text) + "'.");
    pairs.push_back({*distance, *value});
  }
  // Also reached when the body holds only semicolons or white space, e.g. ";;".
  if (pairs.empty()) return base::Err("No valid data pairs found.");
  return pairs;
}

std::string_view fit_basis_text(FitBasis basis) {
  return basis == FitBasis::Drop ? "drop" : "velocity";
}

BcSearchRange bc_search_range(engine::DragModel model) {
  // Any model other than G7 gets the G1 range.
  return model == engine::DragModel::G7 ? BcSearchRange{0.05, 0.7} : BcSearchRange{0.1, 1.2};
}

std::vector<double> coarse_bc_candidates(BcSearchRange range) {
  std::vector<double> candidates;
  // The slack keeps the high end reachable despite rounding in the repeated sum.
  for (double bc = range.lowest_bc; bc <= range.highest_bc + kCandidateSlack; bc += kCoarseBcStep) {
    candidates.push_back(bc);
  }
  return candidates;
}

std::vector<double> fine_bc_candidates(BcSearchRange range, double coarse_best_bc) {
  std::vector<double> candidates;
  // The window is clipped to the search range on both sides, e.g. a G1 coarse best of 0.1 gives
  // 0.100 to 0.110 (11 candidates), and 0.5 gives 0.490 to 0.510 (21).
  const double last = std::min(range.highest_bc, coarse_best_bc + kFineHalfWidth) + kCandidateSlack;
  for (double bc = std::max(range.lowest_bc, coarse_best_bc - kFineHalfWidth); bc <= last;
       bc += kFineBcStep) {
    candidates.push_back(bc);
  }
  return candidates;
}

void take_better_candidates(std::span<const double> candidates,
                            std::span<const std::optional<double>> scores, BcSearchBest& best) {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // An empty score is skipped, and a NaN fails the comparison, so neither can win; best.bc stays
    // NaN until some candidate wins.
    if (scores[i] && *scores[i] < best.score) {
      best.score = *scores[i];
      best.bc = candidates[i];
    }
  }
}

base::Result<std::vector<BcEstimateVariant>, engine::OrvaneError> estimate_bc_variants(
    const BcEstimationRequest& request) {
  const std::vector<PlannedFit> fits = plan_fits(request);

  std::vector<std::vector<double>> coarse(fits.size());
  for (std::size_t f = 0; f < fits.size(); ++f) coarse[f] = coarse_bc_candidates(fits[f].range);
  // All fits' coarse candidates are scored in one parallel call before any winner is chosen.
  const auto coarse_scores = score_candidates(fits, coarse);
  std::vector<BcSearchBest> best(fits.size());
  for (std::size_t f = 0; f < fits.size(); ++f) {
    // When no coarse score is usable, best[f].bc is still NaN, which the isfinite test below
    // catches.
    take_better_candidates(coarse[f], coarse_scores[f], best[f]);
    // One thread would stop at the first fit without a usable candidate;
    // the fits after it were scored for nothing but change nothing shown.
    if (!std::isfinite(best[f].bc)) return base::Err(engine::OrvaneError::from(kNoUsableBcMessage));
  }

  std::vector<std::vector<double>> fine(fits.size());
  for (std::size_t f = 0; f < fits.size(); ++f) {
    // best[f].bc is finite for every fit here, since the loop above returned otherwise.
    fine[f] = fine_bc_candidates(fits[f].range, best[f].bc);
  }
  const auto fine_scores = score_candidates(fits, fine);

  std::vector<BcEstimateVariant> variants;
  for (std::size_t f = 0; f < fits.size(); ++f) {
    // The fine pass continues from the coarse best, so a fine candidate replaces it only with a
    // strictly smaller score.
    take_better_candidates(fine[f], fine_scores[f], best[f]);
    const PlannedFit& fit = fits[f];
    const std::size_t count = fit.objective.context().observations.size();
    // E.g. a best score of 0.0004 over 4 pairs gives √0.0001 = 0.01, shown as 0.01 m for metric
    // drops.
    const double rms_si = std::sqrt(best[f].score / static_cast<double>(count));
    BcEstimateVariant variant;
    variant.drag_model = fit.drag_model;
    variant.basis = fit.basis;
    variant.bc = best[f].bc;
    if (fit.basis == FitBasis::Drop) {
      variant.rms = request.imperial ? rms_si / base::kMetresPerInch : rms_si;
      variant.rms_unit = request.imperial ? "in" : "m";
    } else {
      // The velocity RMS is in m/s, so dividing by metres per foot gives ft/s, labelled "fps".
      variant.rms = request.imperial ? rms_si / base::kMetresPerFoot : rms_si;
      variant.rms_unit = request.imperial ? "fps" : "m/s";
    }
    variant.point_count = count;
    // E.g. for G1 a BC at or below 0.111 or at or above 1.189 is flagged; the margin is wider than
    // one coarse step, so the first and last coarse candidates are always flagged.
    variant.hit_limit = variant.bc <= fit.range.lowest_bc + kLimitMarginBc ||
                        variant.bc >= fit.range.highest_bc - kLimitMarginBc;
    variants.push_back(variant);
  }
  return variants;
}

}  // namespace orvane::analysis
