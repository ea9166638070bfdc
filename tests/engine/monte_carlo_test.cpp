/*
 * Tests the Monte Carlo dispersion runner, its per-run helpers and the summaries of its results.
 * With every spread at zero, each run must repeat the baseline solve bit for bit, both with 1
 * worker thread and with 8. Without a target distance, the plane falls back to where the baseline
 * lands, and runs that fall short carry the shortfall marker. Failures must come in a fixed order:
 * a baseline that cannot fly, then zero runs, then invalid spreads, and a broken entropy source
 * must surface as an error. The worker-thread limit and the entropy source are global state, so
 * each test that changes them sets them back to 0 and nullptr.
 */
#include "engine/monte_carlo.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

#include <gtest/gtest.h>

#include "base/parallel_for.h"
#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

// Fed in as invalid spreads and as impacts that are not finite, so the validation and the
// summaries can be checked against them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A level shot from 1.5 m over flat ground: the flight ends where it lands,
// a few hundred metres out.
BallisticInputs shot_over_ground() {
  BallisticInputs in = testing::default_inputs();
  in.muzzle_height = 1.5;
  in.ground_threshold = 0.0;
  return in;
}

// Only the target and the run count are set, so every spread keeps its default; the zero-spread
// test relies on those defaults being zero.
MonteCarloParams runs_without_spread(std::size_t runs, std::optional<double> target_m) {
  MonteCarloParams params;
  params.target_distance = target_m;
  params.num_simulations = runs;
  return params;
}

// The baseline as the runner flies it.
TrajectoryResult baseline_of(const BallisticInputs& in, const WindConditions& wind, double plane_m) {
  // The runner's own baseline setup is rebuilt here, because the bitwise comparisons below only
  // hold if both solves do exactly the same arithmetic.
  TrajectorySolver solver(in, wind, record_station_atmosphere(in), false);
  // The reach comes from the same helper the runner uses for the given plane, so the baseline is
  // not cut short or run longer than the runner's solves.
  solver.max_range = dispersion_solve_range_m(plane_m);
  auto result = solver.solve();
  EXPECT_TRUE(result) << result.error().message;
  return *result;
}

// The worker-thread limit is global; TearDown puts it back to 0 so later tests start from the same
// setting.
class EveryThreadCount : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override { base::set_worker_thread_limit(GetParam()); }
  void TearDown() override { base::set_worker_thread_limit(0); }
};

// More runs than one hand-out to the threads holds: each is recorded once.
TEST_P(EveryThreadCount, ZeroSpreadsReproduceTheBaselineInEveryRun) {
  const BallisticInputs in = shot_over_ground();
  const WindConditions wind = testing::wind_from(3.0, 90.0);
  const std::size_t runs = 4100;
  // The shot has a 3 m/s wind from 90°, a 200 m plane and no wind-direction spread.
  auto results = run_monte_carlo_with_wind_and_direction_std_dev(in, wind, runs_without_spread(runs, 200.0), 0.0);
  ASSERT_TRUE(results) << results.error().message;
  ASSERT_EQ(results->ranges.size(), runs);
  ASSERT_EQ(results->impact_velocities.size(), runs);
  ASSERT_EQ(results->impact_positions.size(), runs);
  const TrajectoryResult baseline = baseline_of(in, wind, 200.0);
  for (std::size_t i = 0; i < runs; ++i) {
    // With no spread, each run crosses the plane exactly at the baseline's point, so its offset is
    // the zero vector.
    EXPECT_EQ(results->impact_positions[i], (Vector3{0.0, 0.0, 0.0})) << i;
    EXPECT_EQ(results->ranges[i], baseline.max_range) << i;
    EXPECT_EQ(results->impact_velocities[i], baseline.impact_velocity) << i;
  }
  // With every miss equal to 0, the CEP is 0 and no run falls short.
  EXPECT_EQ(results->target_plane_cep(), 0.0);
  EXPECT_EQ(results->target_shortfall_fraction(), 0.0);
  // A hit needs a miss strictly below the radius: 0 < 0.01 counts, but 0 < 0.0 does not, so the
  // two calls give 1 and 0.
  EXPECT_EQ(results->hit_probability(0.01), 1.0);
  EXPECT_EQ(results->hit_probability(0.0), 0.0);
}

// One thread runs everything in order, while eight split the 4100 runs between them; both must
// give identical results.
INSTANTIATE_TEST_SUITE_P(Threads, EveryThreadCount, ::testing::Values(1u, 8u));

TEST(MonteCarloRunner, WithoutATargetDistanceThePlaneIsTheBaselinesLanding) {
  const BallisticInputs in = shot_over_ground();
  MonteCarloParams params = runs_without_spread(200, std::nullopt);
  // A 20 m/s velocity spread scatters the landings on both sides of the baseline landing.
  params.velocity_std_dev = 20.0;
  auto results = run_monte_carlo_with_wind_and_direction_std_dev(in, {}, params, 0.0);
  ASSERT_TRUE(results) << results.error().message;
  // The record's own 100 m target sets only the reach of the solves.
  const double landing_m = baseline_of(in, {}, in.target_distance).max_range;
  std::size_t short_runs = 0;
  for (std::size_t i = 0; i < results->ranges.size(); ++i) {
    const Vector3& impact = results->impact_positions[i];
    // A run that lands short of the plane has no crossing point, so its impact is the marker with
    // x and z at 0.
    if (results->ranges[i] < landing_m) {
      ++short_runs;
      EXPECT_EQ(impact, (Vector3{0.0, kShortfallMarkerM, 0.0})) << i;
    } else {
      EXPECT_TRUE(std::isfinite(impact.y) && impact.y != kShortfallMarkerM) << i;
    }
  }
  // Both kinds of outcome must appear among the 200 runs, otherwise the check on the shortfall
  // fraction below proves nothing.
  EXPECT_GT(short_runs, 0u);
  EXPECT_LT(short_runs, results->ranges.size());
  EXPECT_DOUBLE_EQ(results->target_shortfall_fraction(),
                   static_cast<double>(short_runs) / static_cast<double>(results->ranges.size()));
}

TEST(MonteCarloRunner, FailuresInTheirOrder) {
  const BallisticInputs in = shot_over_ground();
  // The baseline is solved before the spreads are looked at.
  BallisticInputs unflyable = in;
  // A muzzle velocity of 0 cannot fly. The spread is NaN as well, so getting back the solver's own
  // error shows the baseline is checked before the spreads.
  unflyable.muzzle_velocity = 0.0;
  MonteCarloParams bad_spread = runs_without_spread(5, 50.0);
  bad_spread.velocity_std_dev = kNaN;
  auto baseline_error = run_monte_carlo_with_wind_and_direction_std_dev(unflyable, {}, bad_spread, 0.0);
  ASSERT_FALSE(baseline_error);
  EXPECT_EQ(baseline_error.error(), TrajectorySolver(unflyable, {}, {}, false).solve().error());

  // Zero runs give no successful simulation, so the call fails rather than returning empty
  // results.
  auto none = run_monte_carlo_with_wind_and_direction_std_dev(in, {}, runs_without_spread(0, 50.0), 0.0);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, kNoSuccessfulSimulations);

  const std::string non_finite = " distribution: variation parameter is non-finite in (log)normal distribution";
  const std::string direction = "Wind direction standard deviation must be finite and non-negative";
  struct Case {
    MonteCarloParams params;
    double direction_std;
    std::string message;  // empty: the call succeeds
  };
  // Builds 3-run params at a 50 m plane, then applies one edit.
  auto with = [](auto change) {
    MonteCarloParams p = runs_without_spread(3, 50.0);
    change(p);
    return p;
  };
  // Shared cases pin the order of checks: velocity before azimuth when both are NaN, and an
  // invalid direction spread before an infinite wind-speed spread. A direction spread of -0.0
  // passes, and so does a finite velocity spread of -5.
  const Case cases[] = {
      {with([](auto& p) { p.velocity_std_dev = kNaN; p.azimuth_std_dev = kNaN; }), 0.0, "Invalid velocity" + non_finite},
      {with([](auto& p) { p.angle_std_dev = kInf; }), 0.0, "Invalid angle" + non_finite},
      {with([](auto& p) { p.bc_std_dev = -kInf; }), 0.0, "Invalid BC" + non_finite},
      {with([](auto& p) { p.wind_speed_std_dev = kInf; }), -0.1, direction},
      {with([](auto&) {}), kNaN, direction},
      {with([](auto& p) { p.wind_speed_std_dev = kNaN; }), 0.0, "Invalid wind speed" + non_finite},
      {with([](auto& p) { p.azimuth_std_dev = kInf; }), 0.0, "Invalid azimuth" + non_finite},
      {with([](auto&) {}), -0.0, ""},
      {with([](auto& p) { p.velocity_std_dev = -5.0; }), 0.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto result = run_monte_carlo_with_wind_and_direction_std_dev(in, {}, c.params, c.direction_std);
    if (c.message.empty()) {
      EXPECT_TRUE(result) << result.error().message;
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message, c.message);
    }
  }
}

// Fills nothing and always reports a failure, standing in for a random source that cannot be read.
base::Result<void, std::string> broken_source(std::span<std::byte>) { return base::Err("Input/output error"); }

TEST(MonteCarloRunner, AFailingRandomSourceIsAnError) {
  // A thread that has never drawn seeds its generator on its first draw.
  set_entropy_source(broken_source);
  base::set_worker_thread_limit(1);
  std::optional<base::Result<MonteCarloResults, OrvaneError>> result;
  // The runner is called on a new thread that has never drawn, so its first draw has to seed from
  // the broken source.
  std::thread([&] {
    result = run_monte_carlo_with_wind_and_direction_std_dev(shot_over_ground(), {}, runs_without_spread(3, 50.0), 0.0);
  }).join();
  // The global state is put back before the assertions, because a failing ASSERT returns early and
  // would otherwise leave the broken source installed.
  base::set_worker_thread_limit(0);
  set_entropy_source(nullptr);
  ASSERT_FALSE(*result);
  // The error text is the fixed prefix followed by the source's own message.
  EXPECT_EQ(result->error().message, std::string(kEntropyFailurePrefix) + "Input/output error");
}

TEST(DispersionRun, ClampsAndReversedWind) {
  const BallisticInputs in = shot_over_ground();
  // A fixed seed keeps the draws repeatable between runs of the test.
  NormalVariates variates(std::mt19937_64(7));
  BallisticInputs low_bc = in;
  low_bc.bc_value = -0.3;
  // With default spreads, a BC of -0.3 is raised to the floor. The wind {-2.0, 0.5} comes back
  // unchanged, negative speed included.
  const DispersionDraw drawn = draw_dispersion_run(variates, low_bc, {-2.0, 0.5, 0.0}, DispersionSpreads{});
  EXPECT_EQ(drawn.bc, kMinimumDrawnBc);
  EXPECT_EQ(drawn.wind_speed_mps, -2.0);
  EXPECT_EQ(drawn.wind_direction_rad, 0.5);

  const TrajectoryResult baseline = baseline_of(in, {}, 100.0);
  // The shot carries the baseline's point at the 100 m plane, so each run's offset is measured
  // from that point.
  const DispersionShot shot{in, {0.0, 0.0, 0.0}, record_station_atmosphere(in), 2000.0, 100.0,
                            *baseline.position_at_range(100.0)};
  DispersionDraw against{0.0, 0.0, 0.5, 0.0, -2.0, 0.5};
  // A -2 m/s wind at 0.5 rad and a +2 m/s wind turned by π are the same wind vector, so both must
  // land on identical bits.
  DispersionDraw reversed{0.0, 0.0, 0.5, 0.0, 2.0, 0.5 + std::numbers::pi};
  const auto a = fly_dispersion_run(shot, against);
  const auto b = fly_dispersion_run(shot, reversed);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->reached_plane);
  EXPECT_EQ(a->offset_m, b->offset_m);
  EXPECT_EQ(a->range_m, b->range_m);
  // A nonzero sideways offset shows the wind actually moved the shot, so the equality above is not
  // just zeros matching zeros.
  EXPECT_NE(a->offset_m.z, 0.0);

  // An offset beyond the muzzle velocity leaves 0 m/s, which cannot fly:
  // the run is dropped.
  DispersionDraw stalled{-(in.muzzle_velocity + 50.0), 0.0, 0.5, 0.0, 0.0, 0.0};
  EXPECT_FALSE(fly_dispersion_run(shot, stalled));
}

TEST(NormalVariates, RepeatableWithUnitNormalMoments) {
  // The two generators share a seed, so they must yield the same sequence draw for draw.
  NormalVariates a(std::mt19937_64(0x57455A00));
  NormalVariates b(std::mt19937_64(0x57455A00));
  const int count = 200000;
  double sum = 0.0;
  double squares = 0.0;
  for (int i = 0; i < count; ++i) {
    const double z = a.standard_normal();
    ASSERT_EQ(z, b.standard_normal());
    ASSERT_TRUE(std::isfinite(z));
    sum += z;
    squares += z * z;
  }
  // Over 200000 unit normals, the standard error of the mean is about 0.0022, so 0.01 is about 4.5
  // standard errors.
  EXPECT_NEAR(sum / count, 0.0, 0.01);
  // z² has variance 2, so its mean has a standard error of about sqrt(2/200000) ≈ 0.0032; the
  // 0.015 bound is about 4.7 of those.
  EXPECT_NEAR(squares / count, 1.0, 0.015);
  NormalVariates c(std::mt19937_64(3));
  // With a spread of 0, the draw returns the mean exactly.
  EXPECT_EQ(c.draw(5.0, 0.0), 5.0);
}

TEST(MonteCarloSummaries, ShortfallCepAndHitProbability) {
  MonteCarloResults three;
  // A miss is the distance from (y, z) to the origin: the first row gives 5 and the last gives 1,
  // and the marker row counts only as a shortfall.
  three.impact_positions = {{0.0, 3.0, 4.0}, {0.0, kShortfallMarkerM, 0.0}, {0.0, 0.0, 1.0}};
  EXPECT_DOUBLE_EQ(three.target_shortfall_fraction(), 1.0 / 3.0);
  EXPECT_EQ(three.target_plane_cep(), 5.0);  // index 1 of the misses 1 and 5
  // The hit fraction divides by all three runs, the short one included, so one hit in three is
  // 1/3.
  EXPECT_DOUBLE_EQ(three.hit_probability(5.0), 1.0 / 3.0);  // a miss of exactly 5 is not a hit
  EXPECT_DOUBLE_EQ(three.hit_probability(5.0001), 2.0 / 3.0);

  MonteCarloResults odd;
  // The NaN row is counted as short. The other misses sort to 1, 2, 3, 4, and the CEP takes index
  // 4/2 = 2.
  odd.impact_positions = {{0.0, kNaN, 0.0}, {0.0, 2.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 4.0, 0.0}, {0.0, 3.0, 0.0}};
  EXPECT_DOUBLE_EQ(odd.target_shortfall_fraction(), 0.2);  // not finite: no impact
  EXPECT_EQ(odd.target_plane_cep(), 3.0);                  // upper middle of 1, 2, 3, 4
  // Any finite miss lies within an infinite radius, so 4 of the 5 runs count, giving 0.8.
  EXPECT_DOUBLE_EQ(odd.hit_probability(kInf), 0.8);

  const MonteCarloResults empty;
  // Empty results give 0 rather than NaN, and no CEP at all.
  EXPECT_EQ(empty.target_shortfall_fraction(), 0.0);
  EXPECT_EQ(empty.target_plane_cep(), std::nullopt);
  EXPECT_EQ(empty.hit_probability(1.0), 0.0);
}

}  // namespace
}  // namespace orvane::engine
