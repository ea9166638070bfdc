// A zeroing trial stops its flight at the first point past the zero
// distance. The heights it reads there must be exactly those of a full
// trial flown to twice the zero distance, for every integrator and for
// inclined shots, and errors before the zero distance must be the same.
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cli_api.h"
#include "engine/trajectory_result.h"
#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

// The height at the zero distance by the full trial: the solver without
// cant and jump, flown to twice the distance at the angle.
base::Result<std::optional<double>, OrvaneError> full_trial_height(const TrajectorySolver& solver,
                                                            double angle, double distance) {
  TrajectorySolver trial = solver;
  trial.inputs.cant_angle = 0.0;
  trial.inputs.enable_aerodynamic_jump = false;
  trial.max_range = 2.0 * distance;
  trial.inputs.muzzle_angle = angle;
  auto solved = trial.solve();
  if (!solved) return base::Err(solved.error());
  const std::vector<TrajectoryPoint>& points = solved->points;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!(points[i].position.x >= distance)) continue;
    if (i == 0) return std::optional<double>(points[i].position.y);
    const Vector3& a = points[i - 1].position;
    const Vector3& b = points[i].position;
    return std::optional<double>(a.y + (b.y - a.y) * ((distance - a.x) / (b.x - a.x)));
  }
  return std::optional<double>();
}

struct Shot {
  const char* name;
  BallisticInputs inputs;
  double distance_m;
};

std::vector<Shot> shots() {
  std::vector<Shot> out;
  BallisticInputs in = testing::g7_308_175gr();
  out.push_back({"G7 100 yd", in, 91.44});
  in.shooting_angle = 0.5;
  out.push_back({"uphill 300 m", in, 300.0});
  in.shooting_angle = -0.6;
  in.cant_angle = 0.1;
  out.push_back({"downhill canted 250 m", in, 250.0});
  in = testing::default_inputs();
  in.use_adaptive_rk45 = false;
  out.push_back({"RK4 200 m", in, 200.0});
  in.use_rk4 = false;
  in.shooting_angle = 0.2;
  out.push_back({"Euler uphill 150 m", in, 150.0});
  in = testing::default_inputs();
  in.muzzle_velocity = 120.0;
  out.push_back({"slow, ground before the distance at low angles", in, 400.0});
  in = testing::default_inputs();
  out.push_back({"a distance shorter than one step", in, 0.5});
  return out;
}

TEST(ZeroTrialFlight, HeightsAreThoseOfTheFullTrial) {
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  for (const Shot& shot : shots()) {
    SCOPED_TRACE(shot.name);
    const TrajectorySolver solver = testing::make_solver(shot.inputs);
    for (double angle : {0.0, 0.0015, 0.01, 0.05, 0.2, 0.6}) {
      const auto want = full_trial_height(solver, angle, shot.distance_m);
      const auto got = solver.zero_trial_height_at(angle, shot.distance_m);
      ASSERT_EQ(bool(got), bool(want)) << "angle " << angle;
      if (!want) {
        EXPECT_EQ(got.error(), want.error());
        continue;
      }
      ASSERT_EQ(got->has_value(), want->has_value()) << "angle " << angle;
      if (*want) {
        EXPECT_TRUE(same(**got, **want)) << "angle " << angle << ": " << **got << " vs " << **want;
      }
    }
  }
}

// A fixed-step trial whose full flight would pass the point limit beyond
// the zero distance is flown in full, so zeroing fails as it always did.
TEST(ZeroTrialFlight, FixedStepsNearThePointLimitFlyTheWholeTrial) {
  BallisticInputs in = testing::default_inputs();
  in.use_adaptive_rk45 = false;
  TrajectorySolver solver = testing::make_solver(in);
  solver.max_points = 200;  // about 130 steps to 100 m, 260 to 200 m
  const auto got = solver.zero_trial_height_at(0.001, 100.0);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "trajectory point limit of 200 exceeded");
  EXPECT_EQ(solver.calculate_and_set_zero_angle(100.0, 0.05).error().message,
            "trajectory point limit of 200 exceeded");
}

TEST(ZeroTrialFlight, PointsStopAtTheFirstOnePastTheDistance) {
  const TrajectorySolver solver = testing::make_solver(testing::g7_308_175gr());
  auto full = solver.solve();
  auto partial = solver.solve_points_through(300.0);
  ASSERT_TRUE(full && partial);
  ASSERT_LT(partial->size(), full->points.size());
  EXPECT_GE(partial->back().position.x, 300.0);
  EXPECT_LT((*partial)[partial->size() - 2].position.x, 300.0);
  for (std::size_t i = 0; i < partial->size(); ++i) {
    EXPECT_EQ((*partial)[i].time, full->points[i].time);
    EXPECT_EQ((*partial)[i].position, full->points[i].position);
    EXPECT_EQ((*partial)[i].kinetic_energy, full->points[i].kinetic_energy);
  }
  // A distance beyond the flight gives the whole flight.
  auto beyond = solver.solve_points_through(5000.0);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(*beyond, full->points);
}

}  // namespace
}  // namespace orvane::engine
