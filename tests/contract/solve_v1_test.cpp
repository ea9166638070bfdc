// The whole solve: mapping into the engine, zeroing on the solving solver,
// observations, summary and the failures of the second half.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "base/json_io.h"
#include "contract/solve_json.h"
#include "contract/solve_v1.h"

namespace orvane::contract::solve_json {
namespace {

using nlohmann::json;

// Runs complete solves through decode_solve_request_v1 and solve_v1 and checks the samples,
// summary, warnings and resolved request, plus the errors raised after resolution. request builds
// a fully specified baseline (RK4, 50 m sampling, 500 m range) and applies a JSON merge patch, so
// each test changes only the fields it names. Zeroing, spin drift, segmented wind and maximum
// height are checked against a second solve or a formula rather than against stored trajectories.
json request(const char* text = nullptr) {
  json r = json::parse(R"({"schema_version":1,
    "projectile":{"mass_kg":0.01134,"diameter_m":0.00782,"length_m":0.0338,"drag_model":"G7","ballistic_coefficient":0.243},
    "rifle":{"muzzle_velocity_mps":820,"twist_rate_m_per_turn":0.254},"shot":{"max_range_m":500},
    "atmosphere":{"temperature_k":288.15,"pressure_pa":101325,"relative_humidity":0.5},
    "wind":{},"solver":{"method":"rk4"},"effects":{},"sampling":{"interval_m":50}})");
  if (text) r.merge_patch(json::parse(text));
  return r;
}

// Decodes and solves; a decode failure is recorded as a non-fatal failure, so every request here
// is expected to decode.
base::Result<SolveSuccessV1, SolveErrorV1> solve(const json& r) {
  auto decoded = decode_solve_request_v1(base::json_io::write_compact(r));
  EXPECT_TRUE(decoded);
  return solve_v1(std::move(decoded).value());
}

TEST(SolveV1, SolvesAtTheResolvedMuzzleAngle) {
  auto s = solve(request(R"({"shot":{"muzzle_angle_rad":0.002}})"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->engine_version, "0.25.0");
  EXPECT_EQ(s->resolved_request.shot.muzzle_angle_rad, 0.002);
  ASSERT_EQ(s->samples.size(), 11u);  // 0, 50, ..., 500
  EXPECT_EQ(s->samples.front().distance_m, 0);
  EXPECT_EQ(s->samples.back().distance_m, 500);
  EXPECT_EQ(s->summary.actual_range_m, 500);
  EXPECT_EQ(s->summary.termination, SolveTerminationV1::MaxRange);
  // Time of flight and terminal energy in the summary equal those of the last sample, the one at
  // max range.
  EXPECT_EQ(s->summary.time_of_flight_s, s->samples.back().time_s);
  EXPECT_EQ(s->summary.terminal_energy_j, s->samples.back().energy_j);
  ASSERT_TRUE(s->summary.stability_factor.has_value());
  EXPECT_GT(*s->summary.stability_factor, 1.0);
  EXPECT_FALSE(s->summary.spin_drift_m.has_value());  // enhanced spin drift is off
  EXPECT_EQ(s->samples.front().drop_m, 0.05);          // at the muzzle: the sight height
  EXPECT_GT(s->summary.maximum_height_m, 0.0);
  EXPECT_TRUE(s->warnings.empty());
}

// With a zero distance, the muzzle angle is found by zeroing rather than defaulted, so no notice
// names its path.
TEST(SolveV1, ZeroAngleIsSolvedOnTheSolvingSolver) {
  auto s = solve(request(R"({"shot":{"zero_distance_m":200}})"));
  ASSERT_TRUE(s);
  const double angle = s->resolved_request.shot.muzzle_angle_rad;
  EXPECT_GT(angle, 0.0);
  for (const SolveNoticeV1& n : s->assumptions) EXPECT_NE(n.path, "$.shot.muzzle_angle_rad");
  // At the zero distance the path is at the target height (0 m, so 5 cm
  // below the line of sight).
  const TrajectoryObservation& at_zero = s->samples[4];
  ASSERT_EQ(at_zero.distance_m, 200);
  // drop_m is measured below the line of sight, so a path at 0 m height shows a drop equal to the
  // 0.05 m sight height, within 5 mm.
  EXPECT_NEAR(0.05 - at_zero.drop_m, 0.0, 0.005);
  // Solving again at that angle gives the same path.
  json again = request();
  again["shot"]["muzzle_angle_rad"] = angle;
  auto s2 = solve(again);
  ASSERT_TRUE(s2);
  // Exact equality shows that the zeroed angle placed in the resolved request reproduces the same
  // solve.
  EXPECT_EQ(s2->samples[4].drop_m, at_zero.drop_m);
}

TEST(SolveV1, SpinDriftFollowsTheTwist) {
  auto right = solve(request(R"({"effects":{"enhanced_spin_drift":true}})"));
  auto left = solve(request(R"({"effects":{"enhanced_spin_drift":true},"rifle":{"twist_direction":"left"}})"));
  ASSERT_TRUE(right);
  ASSERT_TRUE(left);
  ASSERT_TRUE(right->summary.spin_drift_m.has_value());
  ASSERT_TRUE(left->summary.spin_drift_m.has_value());
  EXPECT_GT(*right->summary.spin_drift_m, 0);
  EXPECT_LT(*left->summary.spin_drift_m, 0);
  const double sg = *right->summary.stability_factor;
  const double t = right->summary.time_of_flight_s;
  // Spin drift is 1.25 × (Sg + 1.2) × t^1.83 in inches, times 0.0254 for metres; left twist gives
  // the negative value.
  EXPECT_DOUBLE_EQ(*right->summary.spin_drift_m, 1.25 * (sg + 1.2) * std::pow(t, 1.83) * 0.0254);
}

TEST(SolveV1, SegmentedWindReachesTheEngineAsSegments) {
  auto calm = solve(request());
  auto segmented = solve(request(
      R"({"wind":{"segments":[{"until_distance_m":300,"speed_mps":5,"direction_from_rad":1.5707963267948966}]}})"));
  ASSERT_TRUE(calm);
  ASSERT_TRUE(segmented);
  // The segment ends at 300 m of the 500 m range, so the partial-coverage warning is expected.
  ASSERT_EQ(segmented->warnings.size(), 1u);
  EXPECT_EQ(segmented->warnings[0].code, "partial_wind_coverage");
  EXPECT_EQ(calm->samples.back().windage_m, 0.0);
  // The calm solve has exactly zero windage, while the 5 m/s wind moves the last sample by more
  // than 5 cm.
  EXPECT_GT(std::fabs(segmented->samples.back().windage_m), 0.05);
}

TEST(SolveV1, LevelShotMaximumHeightIsTheHighestPoint) {
  auto s = solve(request(R"({"shot":{"muzzle_angle_rad":0.003}})"));
  ASSERT_TRUE(s);
  // With the line of sight 5 cm above the bore, the highest sample lies
  // below the maximum of the integration points, which includes every step.
  double highest_sample = -1e9;
  // Height above the line of sight is 0.05 m minus the drop.
  for (const auto& o : s->samples) highest_sample = std::fmax(highest_sample, 0.05 - o.drop_m);
  EXPECT_GE(s->summary.maximum_height_m, highest_sample);
  EXPECT_LT(s->summary.maximum_height_m, highest_sample + 0.05);
}

// Flattens a solve failure to code|message|path; a location that is not a path string leaves the
// path empty.
std::string failure(const json& r) {
  auto s = solve(r);
  if (s) return "ok";
  std::string where;
  if (const auto* path = std::get_if<std::string>(&s.error().location)) where = *path;
  return std::string(error_code_name(s.error().code)) + "|" + s.error().message + "|" + where;
}

TEST(SolveV1, FailuresOfTheSecondHalf) {
  EXPECT_EQ(failure(request(R"({"projectile":{"diameter_m":1e307}})")),
            "invalid_value|diameter conversion to inches overflowed|$.projectile.diameter_m");
  EXPECT_EQ(failure(request(R"({"rifle":{"twist_rate_m_per_turn":1e307}})")),
            "invalid_value|twist-rate conversion to inches per turn overflowed|$.rifle.twist_rate_m_per_turn");
  EXPECT_EQ(failure(request(R"({"sampling":{"interval_m":0.01}})")),
            "resource_limit|trajectory observation limit of 10000 exceeded (would produce 50001)|$.sampling.interval_m");
  // A zero distance beyond reach fails as solve_failed with no location.
  std::string unreachable = failure(request(R"({"shot":{"zero_distance_m":20000}})"));
  EXPECT_EQ(unreachable.substr(0, 13), "solve_failed|") << unreachable;
  EXPECT_EQ(unreachable.back(), '|') << "no location";
  // Aimed backwards in very dense air with a tailwind: the path first runs
  // back, then the wind carries the spent bullet forward past the muzzle.
  std::string backwards = failure(request(R"({"shot":{"aim_azimuth_rad":2.5},"atmosphere":{"temperature_k":2},
      "wind":{"speed_mps":6,"direction_from_rad":3.14159}})"));
  EXPECT_TRUE(backwards.starts_with("solve_failed|trajectory distance is not strictly increasing at point 1: 0 m then -"))
      << backwards;
  EXPECT_EQ(backwards.back(), '|') << "no location";
}

}  // namespace
}  // namespace orvane::contract::solve_json
