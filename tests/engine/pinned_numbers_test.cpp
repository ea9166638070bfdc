// The numbers of the engine stay put: a table of shots covering every
// integrator, wind source, drag curve and BC source, inclined and level,
// zeroed and not, with the angle and the end of each flight pinned to the
// last bit. Any change to the arithmetic of the force model, the integrators
// or zeroing shows here; a deliberate change to the physics updates the
// table.
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cli_api.h"
#include "engine/trajectory_result.h"
#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

// Each case: a name and a solver; `zero_m` > 0 zeroes at that distance
// (target height 0.05 m) before the solve.
struct PinnedShot {
  // Shown through SCOPED_TRACE, so a failing comparison names its shot.
  const char* name;
  // A value of 0 solves with the inputs' own angle and never checks zero_angle_rad. The same g7
  // shot appears once unzeroed and once zeroed at 91.44 m, which is 100 yd.
  double zero_m;
  // A factory is used rather than a stored solver, so each case starts fresh and zeroing in one
  // case cannot carry over into another.
  engine::TrajectorySolver (*make)();
};

engine::TrajectorySolver g7_thousand_yards() {
  auto solver = testing::make_solver(testing::g7_308_175gr());
  // 914.4 m is exactly 1000 yd.
  solver.max_range = 914.4;
  return solver;
}

engine::TrajectorySolver crosswind_coriolis() {
  auto in = testing::g7_308_175gr();
  // Coriolis is turned on together with a latitude and a shot azimuth, which it needs to act.
  in.enable_coriolis = true;
  in.latitude = 45.0;
  in.shot_azimuth = 1.5707963267948966;
  auto solver = testing::make_solver(in, testing::wind_from(5.0, 90.0), testing::standard_atmosphere());
  solver.max_range = 1200.0;
  return solver;
}

engine::TrajectorySolver uphill_rk4() {
  auto in = testing::default_inputs();
  in.shooting_angle = 0.35;
  // Only the adaptive flag is cleared here; downhill_euler clears use_rk4 instead, so the table
  // covers different integrator settings.
  in.use_adaptive_rk45 = false;
  auto solver = testing::make_solver(in, testing::wind_from(3.0, 30.0), testing::standard_atmosphere());
  solver.max_range = 600.0;
  return solver;
}

engine::TrajectorySolver downhill_euler() {
  auto in = testing::default_inputs();
  in.shooting_angle = -0.5;
  in.use_rk4 = false;
  auto solver = testing::make_solver(in);
  // This case sets its own time step, so its pinned numbers depend on that step as well.
  solver.time_step = 0.0005;
  solver.max_range = 500.0;
  return solver;
}

engine::TrajectorySolver custom_curve_log_shear() {
  auto in = testing::g7_308_175gr();
  // The nine knots rise in order and pair one-to-one with nine values; value() is taken because
  // these pairs are expected to be accepted.
  in.custom_drag_table = DragTable::try_new({0.0, 0.8, 0.9, 1.0, 1.1, 1.5, 2.0, 2.5, 3.0},
                                            {0.12, 0.125, 0.15, 0.38, 0.40, 0.34, 0.30, 0.27, 0.24})
                             .value();
  in.enable_wind_shear = true;
  in.wind_shear_model = "logarithmic";
  auto solver = testing::make_solver(in, testing::wind_from(6.0, 45.0), testing::standard_atmosphere());
  solver.max_range = 1000.0;
  return solver;
}

engine::TrajectorySolver segments_everywhere() {
  auto in = testing::default_inputs();
  in.use_bc_segments = true;
  // The two segments meet at 1800 with no gap between them.
  in.bc_segments = std::vector<engine::BcSegment>{{0.0, 1800.0, 0.45}, {1800.0, 4000.0, 0.5}};
  auto solver = testing::make_solver(in);
  solver.set_wind_segments({{10.0, 90.0, 300.0, 0.0}, {18.0, 270.0, 700.0, 1.0}});
  solver.max_range = 1000.0;
  return solver;
}

engine::TrajectorySolver cluster_magnus_power_law() {
  auto in = testing::g7_308_175gr();
  in.use_cluster_bc = true;
  in.enable_magnus = true;
  in.twist_rate = 10.0;
  in.enable_wind_shear = true;
  in.wind_shear_model = "power_law";
  auto solver = testing::make_solver(in, testing::wind_from(4.0, 300.0), testing::standard_atmosphere());
  solver.max_range = 1100.0;
  return solver;
}

engine::TrajectorySolver hot_humid_mountain() {
  auto in = testing::g7_308_175gr();
  in.shooting_angle = 0.1;
  auto solver = testing::make_solver(in, testing::calm_wind(), {30.0, 1013.25, 90.0, 3000.0});
  solver.max_range = 1500.0;
  return solver;
}

// The order must match kExpected row for row, since the test pairs the two by index.
const PinnedShot kPinnedShots[] = {
    {"g7_thousand_yards", 0.0, g7_thousand_yards},
    {"g7_thousand_yards_zeroed", 91.44, g7_thousand_yards},
    {"crosswind_coriolis_zeroed", 300.0, crosswind_coriolis},
    {"uphill_rk4_zeroed", 200.0, uphill_rk4},
    {"downhill_euler_zeroed", 100.0, downhill_euler},
    {"custom_curve_log_shear_zeroed", 100.0, custom_curve_log_shear},
    {"segments_everywhere_zeroed", 150.0, segments_everywhere},
    {"cluster_magnus_power_law", 0.0, cluster_magnus_power_law},
    {"hot_humid_mountain_zeroed", 400.0, hot_humid_mountain},
};

// Every field is compared with exact equality; the table writes its doubles as hex literals so
// each holds the same bits when read back.
struct PinnedNumbers {
  double zero_angle_rad;
  std::size_t point_count;
  double time_s;
  double x_m;
  double y_m;
  double z_m;
  double speed_mps;
  double middle_point_y_m;
};

// In the order of kPinnedShots.
const PinnedNumbers kExpected[] = {
    {0x0p+0, 183, 0x1.ca011ed495146p+0, 0x1.c933333333333p+9, -0x1.7f70b4939da04p+3, 0x0p+0, 0x1.4c535ef80c1e7p+8, -0x1.a2e407e75e36ap+1},  // g7_thousand_yards
    {0x1.5400000000001p-10, 183, 0x1.c9fe1b4f172fcp+0, 0x1.c933333333333p+9, -0x1.597a44a643ad4p+3, 0x0p+0, 0x1.4c549d106747ep+8, -0x1.47a3a26499164p+1},  // g7_thousand_yards_zeroed
    {0x1.7e4ccccccccccp-9, 276, 0x1.5b8714d593d69p+1, 0x1.2cp+10, -0x1.6d1ac41d56b55p+4, -0x1.776bdd93f7a0dp+2, 0x1.23a8ec4b28c5dp+8, -0x1.3d0d690038f27p+2},  // crosswind_coriolis_zeroed
    {0x1.cd33333333334p-10, 970, 0x1.efb55edf5612cp-1, 0x1.2cp+9, -0x1.3744457cae6dcp+1, -0x1.4b87f196ea68ap-2, 0x1.e2d331681c48p+8, -0x1.5da9bdafef92ep-2},  // uphill_rk4_zeroed
    {0x1.3d9999999999bp-10, 1538, 0x1.89544a9d9dd73p-1, 0x1.f4p+8, -0x1.9e401e166d187p+0, 0x0p+0, 0x1.09304d6d2c7a6p+9, -0x1.0938f964c54f8p-2},  // downhill_euler_zeroed
    {0x1.5a66666666667p-10, 202, 0x1.fa84e5b03e9f4p+0, 0x1.f4p+9, -0x1.a8d739c1f697dp+3, -0x1.8326ee70f3f44p+1, 0x1.454de627bb182p+8, -0x1.9e5e696ae474dp+1},  // custom_curve_log_shear_zeroed
    {0x1.9d33333333334p-10, 215, 0x1.fce617c1c4f51p+0, 0x1.f4p+9, -0x1.98c662a50a7f6p+3, 0x1.ea4ce45362cd7p-1, 0x1.4cfc51fd25cb4p+8, -0x1.66a7d26b2917bp+1},  // segments_everywhere_zeroed
    {0x0p+0, 243, 0x1.317cf39b21801p+1, 0x1.13p+10, -0x1.493643705cd1fp+4, 0x1.b9a8ee8447929p+1, 0x1.2dff719afa447p+8, -0x1.680b0029279cdp+2},  // cluster_magnus_power_law
    {0x1.e79999999999ap-9, 309, 0x1.8637ab52dcef5p+1, 0x1.77p+10, -0x1.c9179aa9d86adp+4, 0x0p+0, 0x1.447da895b20d4p+8, -0x1.806f09300e266p+2},  // hot_humid_mountain_zeroed
};

TEST(PinnedNumbers, ZeroAngleAndFlightEndAreBitForBitUnchanged) {
  // Adding a shot without a matching expected row stops the build rather than reading past the end
  // of kExpected.
  static_assert(std::size(kPinnedShots) == std::size(kExpected));
  for (std::size_t i = 0; i < std::size(kPinnedShots); ++i) {
    const PinnedShot& shot = kPinnedShots[i];
    const PinnedNumbers& want = kExpected[i];
    SCOPED_TRACE(shot.name);
    engine::TrajectorySolver solver = shot.make();
    if (shot.zero_m > 0.0) {
      // The target height is 0.05 m. The angle is checked before the solve, because the solve
      // flies with it and a changed angle would also move everything below.
      auto angle = solver.calculate_and_set_zero_angle(shot.zero_m, 0.05);
      ASSERT_TRUE(angle) << angle.error().message;
      EXPECT_EQ(*angle, want.zero_angle_rad);
    }
    auto result = solver.solve();
    ASSERT_TRUE(result) << result.error().message;
    // This is an ASSERT because back() and the index count/2 both depend on the count; with a
    // different count, different points would be compared.
    ASSERT_EQ(result->points.size(), want.point_count);
    const engine::TrajectoryPoint& last = result->points.back();
    EXPECT_EQ(last.time, want.time_s);
    EXPECT_EQ(last.position.x, want.x_m);
    EXPECT_EQ(last.position.y, want.y_m);
    EXPECT_EQ(last.position.z, want.z_m);
    EXPECT_EQ(last.velocity_magnitude, want.speed_mps);
    // For 183 points the middle is index 91, which catches changes along the path that leave the
    // last point alone.
    EXPECT_EQ(result->points[want.point_count / 2].position.y, want.middle_point_y_m);
  }
}

}  // namespace
}  // namespace orvane::engine
