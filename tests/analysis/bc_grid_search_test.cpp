/*
 * Tests the BC grid search: parsing of "distance,value;..." pairs, the coarse and fine candidate
 * grids, the rule that picks the best score, and whole estimations on generated data.
 * rifle_request and observe build a request from a known rifle load: observe solves a trajectory
 * with a chosen drag model and BC and records drops and speeds near 200-800 m, so
 * estimate_bc_variants is expected to recover that BC. The test that changes the worker thread
 * limit sets it back to 0 when done.
 */
#include "analysis/bc_grid_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "base/parallel_for.h"
#include "support/engine_fixtures.h"

namespace orvane::analysis {
namespace {

using engine::BcFitObservation;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ParseDataPairs, ReadsPairsAndNamesTheFirstBadPiece) {
  const std::vector<DataPair> expected = {{100, 2.5}, {300, -4}};
  // The five texts differ only in outer quotes, blanks around the text and its separators, and
  // empty pieces between or after semicolons; each must give the same two pairs.
  for (const char* text : {"100,2.5;300,-4", "  '100,2.5;300,-4'  ", "\"100,2.5;300,-4\"",
                           " 100 , 2.5 ;; 300,-4 ; ", "100,2.5;300,-4;"}) {
    SCOPED_TRACE(text);
    auto pairs = parse_data_pairs(text);
    ASSERT_TRUE(pairs.ok()) << pairs.error();
    EXPECT_EQ(*pairs, expected);
  }
  // The parser accepts NaN and INF as numbers; AFitWithoutUsableCandidatesEndsTheWholeEstimation
  // shows what the estimation makes of such values.
  auto special = parse_data_pairs("NaN,1;100,INF");
  ASSERT_TRUE(special.ok());
  EXPECT_TRUE(std::isnan((*special)[0].distance));
  EXPECT_TRUE(std::isinf((*special)[1].value));

  // Each refusal names the first bad piece, trimmed: " 200,2,3 " is quoted as '200,2,3' and "x "
  // as 'x', an empty value is quoted as '', and a number with a dangling exponent such as 1e is
  // refused whole.
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {";;", "No valid data pairs found."},
      {"  ", "No valid data pairs found."},
      {"100,1; 200,2,3 ;300,4", "Malformed data pair '200,2,3': expected \"distance,value\"."},
      {"100", "Malformed data pair '100': expected \"distance,value\"."},
      {"100,1;x ,2", "Invalid distance 'x'."},
      {"100,", "Invalid value ''."},
      {"1e,5", "Invalid distance '1e'."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    auto pairs = parse_data_pairs(c.text);
    ASSERT_FALSE(pairs.ok());
    EXPECT_EQ(pairs.error(), c.error);
  }
}

// G1 candidates run from 0.1 in 111 steps of 0.01 to about 1.2, and G7 from 0.05 in 66 to about
// 0.7. Each candidate must equal the previous one plus 0.01 exactly, so the grid is built by
// repeated addition and carries its rounding along.
TEST(BcCandidates, CoarseAndFinePassesByRepeatedAddition) {
  const auto g1 = coarse_bc_candidates(bc_search_range(engine::DragModel::G1));
  const auto g7 = coarse_bc_candidates(bc_search_range(engine::DragModel::G7));
  EXPECT_EQ(g1.size(), 111u);
  EXPECT_EQ(g7.size(), 66u);
  EXPECT_EQ(g1.front(), 0.1);
  EXPECT_EQ(g7.front(), 0.05);
  for (std::size_t i = 1; i < g1.size(); ++i) EXPECT_EQ(g1[i], g1[i - 1] + 0.01);

  const BcSearchRange range = bc_search_range(engine::DragModel::G1);
  // Around 0.5 a fine pass gives 21 candidates; at the low bound 0.1 it starts at 0.1 and has 11,
  // and at the coarse grid's last value it has 11 ending no higher than 1.2, so candidates past
  // the range are cut rather than clamped.
  EXPECT_EQ(fine_bc_candidates(range, 0.5).size(), 21u);
  const auto at_low_end = fine_bc_candidates(range, 0.1);
  EXPECT_EQ(at_low_end.front(), 0.1);
  EXPECT_EQ(at_low_end.size(), 11u);
  const auto at_high_end = fine_bc_candidates(range, g1.back());
  // The 1e-9 allows for the coarse grid's last value, built by addition, lying a hair away from
  // 1.2.
  EXPECT_LE(at_high_end.back(), 1.2 + 1e-9);
  EXPECT_EQ(at_high_end.size(), 11u);
}

// nullopt, NaN, infinity and the largest double are all passed over; 2.0 is taken, 1.0 beats it,
// and the second 1.0 does not, because only a strictly smaller score replaces the best.
TEST(BcCandidates, OnlyAStrictlySmallerFiniteScoreReplacesTheBest) {
  const std::vector<double> candidates = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
  const std::vector<std::optional<double>> scores = {
      std::nullopt, kNaN, INFINITY, 2.0, 1.0, 1.0, std::numeric_limits<double>::max()};
  BcSearchBest best;
  take_better_candidates(candidates, scores, best);
  EXPECT_EQ(best.bc, 0.5);  // the first of the two equal scores
  EXPECT_EQ(best.score, 1.0);

  // Even the largest double is not taken as a first usable score: with nothing that qualifies,
  // best.bc is NaN afterwards.
  BcSearchBest none;
  const std::vector<std::optional<double>> unusable = {std::nullopt, kNaN, INFINITY,
                                                       std::numeric_limits<double>::max()};
  // first(4) pairs the first four candidates with the four unusable scores.
  take_better_candidates(std::span(candidates).first(4), unusable, none);
  EXPECT_TRUE(std::isnan(none.bc));
}

// A .308 in, 175 gr bullet at 2700 ft/s, 2 in sight, at sea level.
BcEstimationRequest rifle_request() {
  // 2700 ft/s is 822.96 m/s, 175 gr at 6.479891e-05 kg per grain, .308 in is 0.0078232 m and 2 in
  // is 0.0508 m.
  BcEstimationRequest r;
  r.muzzle_velocity_mps = 822.96;
  r.mass_kg = 175 * 6.479891e-05;
  r.diameter_m = 0.0078232;
  r.sight_height_m = 0.0508;
  r.atmosphere = testing::standard_atmosphere();
  return r;
}

// Drops below the sight line (zeroed at `zero_range_m`) or below the bore,
// and speeds, of the rifle's bullet with a known BC, near 200-800 m.
void observe(BcEstimationRequest& r, engine::DragModel model, double bc, std::optional<double> zero_range_m) {
  // With a zero range the bore is tilted by the zero angle and drops are measured from the sight
  // line at sight_height_m; without one the bore stays level and drops are measured from height 0.
  engine::BallisticInputs inputs;
  inputs.bc_value = bc;
  inputs.drag_model = model;
  inputs.muzzle_velocity = r.muzzle_velocity_mps;
  inputs.bullet_mass = r.mass_kg;
  inputs.bullet_diameter = r.diameter_m;
  inputs.sight_height = r.sight_height_m;
  double reference_height_m = 0.0;
  if (zero_range_m) {
    auto angle = engine::calculate_zero_angle_with_conditions(inputs, testing::calm_wind(), r.atmosphere,
                                                               *zero_range_m, r.sight_height_m);
    ASSERT_TRUE(angle.ok());
    inputs.muzzle_angle = *angle;
    reference_height_m = r.sight_height_m;
  }
  engine::TrajectorySolver solver = testing::make_solver(inputs, testing::calm_wind(), r.atmosphere);
  // 900 m lets the path reach past the last observation at 800 m.
  solver.max_range = 900.0;
  auto path = solver.solve();
  ASSERT_TRUE(path.ok());
  r.drop_pairs.clear();
  r.velocity_pairs.clear();
  for (double d : {200.0, 400.0, 600.0, 800.0}) {
    // A drop is the reference height minus the path height, so it is positive below the line.
    r.drop_pairs.push_back({d, reference_height_m - path->position_at_range(d)->y});
    // Scans from k = 1 for the first path point at or beyond d, so velocity pairs sit at point
    // distances just past 200, 400, 600 and 800 m.
    for (std::size_t k = 1; k < path->points.size(); ++k) {
      if (path->points[k].position.x >= d) {
        // At a point of the path itself, so that the true BC fits exactly.
        r.velocity_pairs.push_back({path->points[k].position.x, path->points[k].velocity_magnitude});
        break;
      }
    }
  }
  r.zero_range_m = zero_range_m;
  // One model only; a test that wants more overwrites drag_models after this call.
  r.drag_models = {model};
}

// Each load, made at 91.44 m (100 yd) zero or none, gives a drop fit then a velocity fit, each
// within 0.001 of the BC that made the data, neither at a grid bound, each using all four points,
// with RMS in in and fps as rifle_request leaves the unit setting.
TEST(BcGridSearch, RecoversTheBcThatMadeTheData) {
  const struct {
    engine::DragModel model;
    double bc;
    std::optional<double> zero_range_m;
  } loads[] = {{engine::DragModel::G1, 0.462, std::nullopt},
               {engine::DragModel::G1, 0.462, 91.44},
               {engine::DragModel::G7, 0.243, std::nullopt},
               {engine::DragModel::G7, 0.243, 91.44}};
  for (const auto& load : loads) {
    SCOPED_TRACE(::testing::Message() << (load.model == engine::DragModel::G7 ? "G7 " : "G1 ") << load.bc
                                      << (load.zero_range_m ? " zeroed" : ""));
    BcEstimationRequest r = rifle_request();
    observe(r, load.model, load.bc, load.zero_range_m);
    auto variants = estimate_bc_variants(r);
    ASSERT_TRUE(variants.ok()) << variants.error().message;
    ASSERT_EQ(variants->size(), 2u);
    EXPECT_EQ((*variants)[0].basis, FitBasis::Drop);
    EXPECT_EQ((*variants)[1].basis, FitBasis::Velocity);
    for (const BcEstimateVariant& v : *variants) {
      EXPECT_NEAR(v.bc, load.bc, 0.001);
      EXPECT_FALSE(v.hit_limit);
      EXPECT_EQ(v.point_count, 4u);
    }
    EXPECT_EQ((*variants)[0].rms_unit, "in");
    EXPECT_EQ((*variants)[1].rms_unit, "fps");
  }
}

// Variants come in the order of drag_models (G7 first here, though the data came from G1), drop
// before velocity within a model; switching imperial off gives RMS units m and m/s.
TEST(BcGridSearch, VariantsInModelThenDataOrder) {
  BcEstimationRequest r = rifle_request();
  observe(r, engine::DragModel::G1, 0.462, std::nullopt);
  r.drag_models = {engine::DragModel::G7, engine::DragModel::G1};
  r.imperial = false;
  auto variants = estimate_bc_variants(r);
  ASSERT_TRUE(variants.ok());
  ASSERT_EQ(variants->size(), 4u);
  const std::pair<engine::DragModel, FitBasis> order[] = {{engine::DragModel::G7, FitBasis::Drop},
                                                  {engine::DragModel::G7, FitBasis::Velocity},
                                                  {engine::DragModel::G1, FitBasis::Drop},
                                                  {engine::DragModel::G1, FitBasis::Velocity}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ((*variants)[i].drag_model, order[i].first);
    EXPECT_EQ((*variants)[i].basis, order[i].second);
  }
  EXPECT_EQ((*variants)[0].rms_unit, "m");
  EXPECT_EQ((*variants)[1].rms_unit, "m/s");
}

// 1.6 and 0.07 lie past G1's 1.2 and below its 0.1, and 0.03 below G7's 0.05: the fit lands on the
// nearest bound and sets hit_limit. Velocity pairs are cleared and only variant 0 is checked.
TEST(BcGridSearch, DataBeyondTheSearchRangeHitsTheLimit) {
  const struct {
    engine::DragModel model;
    double bc;
    double expected;
  } cases[] = {
      {engine::DragModel::G1, 1.6, 1.2}, {engine::DragModel::G1, 0.07, 0.1}, {engine::DragModel::G7, 0.03, 0.05}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bc);
    BcEstimationRequest r = rifle_request();
    observe(r, c.model, c.bc, std::nullopt);
    r.velocity_pairs.clear();
    auto variants = estimate_bc_variants(r);
    ASSERT_TRUE(variants.ok());
    EXPECT_NEAR((*variants)[0].bc, c.expected, 1e-9);
    EXPECT_TRUE((*variants)[0].hit_limit);
  }
}

// A single velocity observation that is NaN or infinite in either field makes the whole call fail
// with kNoUsableBcMessage, even though the other fits, of both models, have usable data.
TEST(BcGridSearch, AFitWithoutUsableCandidatesEndsTheWholeEstimation) {
  for (BcFitObservation bad : {BcFitObservation{400.0, kNaN}, BcFitObservation{kNaN, 0.5},
                               BcFitObservation{INFINITY, 0.5}, BcFitObservation{400.0, INFINITY}}) {
    BcEstimationRequest r = rifle_request();
    observe(r, engine::DragModel::G1, 0.462, std::nullopt);
    r.drag_models = {engine::DragModel::G1, engine::DragModel::G7};
    r.velocity_pairs.push_back(bad);  // the drop fits are fine
    auto variants = estimate_bc_variants(r);
    ASSERT_FALSE(variants.ok());
    EXPECT_EQ(variants.error().message, kNoUsableBcMessage);
  }
}

// Worker limits 1 and 8 must give bit-identical BCs and RMS values, so the parallel search must
// not depend on which thread finishes first; the limit goes back to 0 afterwards.
TEST(BcGridSearch, ManyThreadsFindWhatOneThreadFinds) {
  BcEstimationRequest r = rifle_request();
  observe(r, engine::DragModel::G7, 0.25, 91.44);
  r.drag_models = {engine::DragModel::G1, engine::DragModel::G7};
  base::set_worker_thread_limit(1);
  auto one = estimate_bc_variants(r);
  base::set_worker_thread_limit(8);
  auto many = estimate_bc_variants(r);
  base::set_worker_thread_limit(0);
  ASSERT_TRUE(one.ok());
  ASSERT_TRUE(many.ok());
  ASSERT_EQ(one->size(), many->size());
  for (std::size_t i = 0; i < one->size(); ++i) {
    EXPECT_EQ((*one)[i].bc, (*many)[i].bc);
    EXPECT_EQ((*one)[i].rms, (*many)[i].rms);
  }
}

}  // namespace
}  // namespace orvane::analysis
