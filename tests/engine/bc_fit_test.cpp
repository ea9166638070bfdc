#include "engine/bc_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The default projectile (10 g, 7.62 mm, 800 m/s) with a G1 BC, as the
// objective builds it, at sea level.
BcFitContext context_for(std::vector<BcFitObservation> observations, bool velocity_basis = false) {
  BcFitContext c;
  c.muzzle_velocity_mps = 800.0;
  c.drag_model = DragModel::G1;
  c.bullet_mass_kg = 0.01;
  c.bullet_diameter_m = 0.00762;
  c.sight_height_m = 0.05;
  c.atmosphere = testing::standard_atmosphere();
  for (const auto& o : observations) c.largest_distance_m = std::fmax(c.largest_distance_m, o.distance_m);
  c.observations = std::move(observations);
  c.velocity_basis = velocity_basis;
  return c;
}

// The path of that projectile with `bc`, fired level, solved independently
// of the objective.
TrajectoryResult path_with_bc(double bc, double max_range_m) {
  BallisticInputs inputs = testing::default_inputs();
  inputs.bc_value = bc;
  TrajectorySolver solver = testing::make_solver(inputs);
  solver.max_range = max_range_m;
  auto result = solver.solve();
  EXPECT_TRUE(result.ok());
  return *result;
}

// Speed at a distance by linear interpolation between the points around it.
double speed_at(const TrajectoryResult& path, double distance_m) {
  for (std::size_t k = 1; k < path.points.size(); ++k) {
    const auto& a = path.points[k - 1];
    const auto& b = path.points[k];
    if (b.position.x >= distance_m) {
      const double q = (distance_m - a.position.x) / (b.position.x - a.position.x);
      return a.velocity_magnitude + (b.velocity_magnitude - a.velocity_magnitude) * q;
    }
  }
  return kNaN;
}

TEST(BcFitObjective, TheBcThatMadeTheObservationsFitsThemExactly) {
  const TrajectoryResult path = path_with_bc(0.45, 900.0);
  std::vector<BcFitObservation> drops;
  std::vector<BcFitObservation> speeds;
  for (double d : {100.0, 250.0, 400.0, 600.0}) {
    drops.push_back({d, -path.position_at_range(d)->y});  // below the bore: reference height 0
    speeds.push_back({d, speed_at(path, d)});
  }
  for (bool velocity_basis : {false, true}) {
    SCOPED_TRACE(velocity_basis ? "velocity" : "drop");
    const BcFitObjective objective = estimate_bc_fit(context_for(velocity_basis ? speeds : drops, velocity_basis));
    ASSERT_TRUE(objective(0.45).has_value());
    EXPECT_LT(*objective(0.45), 1e-18);
    EXPECT_GT(*objective(0.40), 1e-4);
    EXPECT_GT(*objective(0.50), 1e-4);
    EXPECT_LT(*objective(0.46), *objective(0.50));
  }
}

TEST(BcFitObjective, ObservationsAtOrBeforeTheMuzzleReadTheFirstPoint) {
  // Speed: the muzzle velocity. Drop: the reference height less the launch height 0.
  auto at_muzzle = context_for({{0.0, 800.0}, {-5.0, 800.0}}, true);
  at_muzzle.largest_distance_m = 100.0;
  EXPECT_EQ(estimate_bc_fit(at_muzzle)(0.5), 0.0);
  auto drop = context_for({{0.0, 0.07}});
  drop.largest_distance_m = 100.0;
  drop.reference_height_m = 0.07;
  EXPECT_EQ(estimate_bc_fit(drop)(0.5), 0.0);
}

TEST(BcFitObjective, ZeroedDropsAreMeasuredBelowTheSightLine) {
  auto c = context_for({{100.0, 0.0}, {300.0, 0.3}});
  c.zero_range_m = 100.0;
  c.reference_height_m = c.sight_height_m;
  const BcFitObjective objective = estimate_bc_fit(c);
  // At the zero range the path is on the sight line (to the zeroing's
  // tolerance of 0.1 mm), so the score is that of the 300 m point alone.
  auto only_far = c;
  only_far.observations = {{300.0, 0.3}};
  const double far_alone = *estimate_bc_fit(only_far)(0.45);
  EXPECT_NEAR(*objective(0.45), far_alone, 1e-7);
  EXPECT_GT(far_alone, 0.0);
}

TEST(BcFitObjective, CandidatesWithoutAScore) {
  auto unreachable_zero = context_for({{100.0, 0.1}});
  unreachable_zero.muzzle_velocity_mps = 100.0;
  unreachable_zero.zero_range_m = 5000.0;
  // At 100 m/s the bullet falls 100 m below the bore long before 2000 m.
  auto beyond_the_path = context_for({{2000.0, 1.0}});
  beyond_the_path.muzzle_velocity_mps = 100.0;
  const struct {
    const char* name;
    BcFitContext context;
  } cases[] = {
      {"no observations", context_for({})},
      {"distance not a number", context_for({{100.0, 0.1}, {kNaN, 0.1}})},
      {"infinite distance", context_for({{100.0, 0.1}, {INFINITY, 0.1}})},
      {"zero range out of reach", unreachable_zero},
      {"observation beyond the path", beyond_the_path},
      {"failed solve (no range)", context_for({{0.0, 0.0}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(estimate_bc_fit(c.context)(0.45).has_value());
  }
}

TEST(BcFitObjective, ValuesThatAreNotFiniteGiveScoresThatAreNot) {
  EXPECT_TRUE(std::isnan(*estimate_bc_fit(context_for({{100.0, kNaN}}))(0.45)));
  EXPECT_TRUE(std::isinf(*estimate_bc_fit(context_for({{100.0, INFINITY}}))(0.45)));
}

}  // namespace
}  // namespace orvane::engine
