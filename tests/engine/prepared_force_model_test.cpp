// A ForceModel made once for a solve must give, call after call, exactly
// the acceleration of calculate_acceleration with the same solver, wind and
// station air, for every wind source, drag curve and BC source.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cli_api.h"
#include "support/engine_fixtures.h"

namespace orvane::engine::derivatives {
namespace {


bool same_bits(const Vector3& a, const Vector3& b) {
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z);
}

struct Case {
  const char* name;
  TrajectorySolver solver;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  const auto add = [&](const char* name, BallisticInputs in,
                       engine::WindConditions wind = testing::wind_from(4.0, 70.0),
                       engine::AtmosphericConditions air = testing::standard_atmosphere()) {
    out.push_back({name, testing::make_solver(std::move(in), wind, air)});
    return &out.back().solver;
  };
  add("G1 level", testing::default_inputs());
  BallisticInputs in = testing::g7_308_175gr();
  in.shooting_angle = 0.4;
  in.enable_coriolis = true;
  in.latitude = -33.0;
  in.shot_azimuth = 2.0;
  add("G7 inclined with Coriolis", in);
  in = testing::g7_308_175gr();
  in.custom_drag_table = DragTable::try_new({0.0, 0.9, 1.0, 1.2, 2.0, 3.0},
                                            {0.15, 0.17, 0.35, 0.38, 0.3, 0.25})
                             .value();
  add("custom curve at altitude", in, testing::calm_wind(), {5.0, 850.0, 80.0, 1500.0});
  for (const char* model : {"logarithmic", "power_law", "ekman_spiral", "none"}) {
    in = testing::default_inputs();
    in.enable_wind_shear = true;
    in.wind_shear_model = model;
    in.shooting_angle = -0.2;
    add(model, in);
  }
  in = testing::default_inputs();
  in.use_bc_segments = true;
  in.bc_segments = std::vector<engine::BcSegment>{{0.0, 1800.0, 0.45}, {2000.0, 4000.0, 0.5}};
  add("BC segments and wind segments", in)
      ->set_wind_segments({{10.0, 90.0, 300.0, 0.0}, {18.0, 270.0, 700.0, 1.0}});
  in = testing::default_inputs();
  in.bc_mach_table = std::vector<engine::MachBcPoint>{{2.0, 0.5}, {0.8, 0.4}, {1.2, 0.45}};
  add("BC by Mach, out of order", in)->weather_zones =
      std::vector<WeatherZone>{{10.0, 1000.0, 30.0, 200.0}, {20.0, 990.0, 60.0, 600.0}};
  in = testing::g7_308_175gr();
  in.use_cluster_bc = true;
  in.enable_magnus = true;
  in.twist_rate = 10.0;
  add("cluster BC with Magnus", in);
  return out;
}

TEST(PreparedForceModel, MatchesTheOneCallForceModelAlongAFlight) {
  for (Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const TrajectorySolver& solver = c.solver;
    const StationAir station = testing::station_air_of(solver);
    const Vector3 wind{-solver.wind.speed * std::cos(solver.wind.direction),
                       solver.wind.vertical_speed,
                       -solver.wind.speed * std::sin(solver.wind.direction)};
    ForceModel model(solver, wind, station);
    // A made-up flight from Mach 3 down to subsonic and back up, so the
    // drag curve's remembered interval moves both ways, plus a standstill
    // in the air (gravity only) and a state that is not a number.
    std::vector<std::pair<Vector3, Vector3>> states;
    for (int i = 0; i <= 300; ++i) {
      const double s = i <= 200 ? 1000.0 - 4.0 * i : 200.0 + 6.0 * (i - 200);
      states.push_back({{2.5 * i, 3.0 - 0.02 * i, 0.01 * i}, {s, 1.0 - 0.05 * i, 0.3}});
    }
    states.push_back({{50.0, 0.0, 0.0}, wind});
    states.push_back({{std::nan(""), 0.0, 0.0}, {800.0, 0.0, 0.0}});
    for (const auto& [position, velocity] : states) {
      const Vector3 want = calculate_acceleration(solver, position, velocity, wind, station);
      const Vector3 got = model.acceleration(position, velocity);
      ASSERT_TRUE(same_bits(got, want)) << "at x = " << position.x;
    }
  }
}

}  // namespace
}  // namespace orvane::engine::derivatives
