/*
 * Tests the hit-probability sweep over ranges: the list of ranges, the argument checks, the split
 * of miss variance into wind call, MV SD and other shares, identical results across thread counts,
 * per-range seeding, failing solves and the target-plane solve. request_308 builds a baseline
 * request that each test changes; sweep runs it and turns a failure into a test failure plus an
 * empty report. Tests that change the worker thread limit return it to 0.
 */
#include "analysis/hit_probability_sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/parallel_for.h"

namespace orvane::analysis {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A 168 gr .308 at 2700 ft/s, launched 0.3° up from 1.5 m: it lands near
// 700 m. Spreads of the command's defaults, an 18 x 30 in target.
WezSweepRequest request_308(std::uint64_t sims) {
  // Imperial figures in SI: 0.0254 m per inch, 0.3048 m/s per ft/s, 6.479891e-05 kg per grain, and
  // 0.44704 m/s is 1 mph. Ranges 200 to 600 m in 100 m steps give five rows.
  WezSweepRequest r;
  r.sims_per_range = sims;
  r.target = WezRectangle{18 * 0.0254, 30 * 0.0254};
  r.muzzle_velocity_mps = 2700 * 0.3048;
  r.launch_angle_deg = 0.3;
  r.bc = 0.5;
  r.mass_kg = 168 * 6.479891e-05;
  r.diameter_m = 0.308 * 0.0254;
  r.velocity_std_mps = 0.3048;
  r.angle_std_deg = 0.1;
  r.bc_std = 0.01;
  r.wind_speed_std_mps = 0.44704;
  r.wind_call_error_mps = 0.0;
  r.start_m = 200.0;
  r.end_m = 600.0;
  r.step_m = 100.0;
  return r;
}

WezReport sweep(const WezSweepRequest& request) {
  auto report = sweep_hit_probability(request);
  // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
  // value; the empty report then fails the caller's size checks.
  EXPECT_TRUE(report);
  if (!report) return {};
  return *report;
}

// Every value of two reports alike, to the last bit.
void expect_same_report(const WezReport& report, const WezReport& expected) {
  EXPECT_EQ(report.num_sims_per_step, expected.num_sims_per_step);
  EXPECT_EQ(report.combined_wind_speed_std_mps, expected.combined_wind_speed_std_mps);
  ASSERT_EQ(report.rows.size(), expected.rows.size());
  for (std::size_t i = 0; i < report.rows.size(); ++i) {
    SCOPED_TRACE(i);
    const WezRow& row = report.rows[i];
    const WezRow& want = expected.rows[i];
    EXPECT_EQ(row.range_m, want.range_m);
    EXPECT_EQ(row.p_hit, want.p_hit);
    EXPECT_EQ(row.dominant_error_source, want.dominant_error_source);
    EXPECT_EQ(row.wind_call_share, want.wind_call_share);
    EXPECT_EQ(row.mv_sd_share, want.mv_sd_share);
    EXPECT_EQ(row.other_share, want.other_share);
    EXPECT_EQ(row.attribution_unavailable, want.attribution_unavailable);
  }
}

// SweepError holds either the sweep's own message or an engine error; the "engine: " prefix lets
// tests tell which kind they got.
std::string error_text(const SweepError& error) {
  if (const auto* message = std::get_if<std::string>(&error)) return *message;
  return "engine: " + std::get<engine::OrvaneError>(error).message;
}

TEST(WezRanges, RepeatedAdditionWithinATolerance) {
  // A span of zero length still gives its single range.
  EXPECT_EQ(wez_ranges(300.0, 300.0, 100.0), (std::vector<double>{300.0}));
  // Ranges stop at the last one not past the end: 1100 would lie beyond 1000.
  EXPECT_EQ(wez_ranges(200.0, 1000.0, 300.0), (std::vector<double>{200.0, 500.0, 800.0}));
  // 0.1 + 0.1 + 0.1 lies a hair beyond 0.3 but within 1e-9 steps of it.
  EXPECT_EQ(wez_ranges(0.0, 0.3, 0.1), (std::vector<double>{0.0, 0.1, 0.2, 0.1 + 0.1 + 0.1}));
  // 1e9 m in 1 m steps is cut at kMaxSweepRanges; the last being 99999 from a start of 0 means the
  // cap holds 100000 ranges.
  const std::vector<double> capped = wez_ranges(0.0, 1e9, 1.0);
  EXPECT_EQ(capped.size(), kMaxSweepRanges);
  EXPECT_EQ(capped.back(), 99999.0);
}

TEST(HitProbabilitySweep, RefusesItsArgumentsBeforeAnySolve) {
  struct Case {
    void (*change)(WezSweepRequest&);
    std::string message;
  };
  // Where a case spoils two fields, its message shows which check runs first: step before span,
  // span before the spreads, velocity before BC, wind direction before wind speed. 1.7e308 is
  // finite in both wind fields, but its square overflows, so their quadrature sum is refused.
  const Case cases[] = {
      {[](auto& r) { r.step_m = 0.0; r.start_m = kNaN; }, kStepError},
      {[](auto& r) { r.step_m = -1.0; }, kStepError},
      {[](auto& r) { r.step_m = kNaN; }, kStepError},
      {[](auto& r) { r.step_m = kInf; }, kStepError},
      {[](auto& r) { r.start_m = 700.0; r.end_m = 600.0; }, kSpanError},
      {[](auto& r) { r.start_m = -kInf; }, kSpanError},
      {[](auto& r) { r.end_m = kNaN; r.velocity_std_mps = kNaN; }, kSpanError},
      // Spreads that would fail every range's simulation silently.
      {[](auto& r) { r.velocity_std_mps = kInf; r.bc_std = kNaN; }, "--velocity-std must be a finite number, got inf"},
      {[](auto& r) { r.angle_std_deg = kNaN; }, "--angle-std must be a finite number, got NaN"},
      {[](auto& r) { r.bc_std = -kInf; }, "--bc-std must be a finite number, got -inf"},
      {[](auto& r) { r.wind_direction_std_deg = -1.0; r.wind_speed_std_mps = kInf; },
       "--wind-direction-std must be finite and not negative, got -1"},
      {[](auto& r) { r.wind_direction_std_deg = kInf; }, "--wind-direction-std must be finite and not negative, got inf"},
      {[](auto& r) { r.wind_speed_std_mps = kNaN; }, "--wind-std must be a finite number, got NaN"},
      {[](auto& r) { r.wind_call_error_mps = -kInf; }, "--wind-call-error must be a finite number, got -inf"},
      {[](auto& r) { r.wind_speed_std_mps = 1.7e308; r.wind_call_error_mps = 1.7e308; },
       "--wind-std and --wind-call-error combine in quadrature to a wind spread too large to simulate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WezSweepRequest request = request_308(1000000);
    c.change(request);
    auto report = sweep_hit_probability(request);
    ASSERT_FALSE(report);
    EXPECT_EQ(error_text(report.error()), c.message);
  }
  // A negative zero spread and negative spreads elsewhere are accepted.
  WezSweepRequest accepted = request_308(2);
  // -0.0 passes the not-negative check because -0.0 < 0 is false.
  accepted.wind_direction_std_deg = -0.0;
  accepted.velocity_std_mps = -1.0;
  // End equal to start and 2 runs keep this accepted sweep to one cheap range.
  accepted.end_m = accepted.start_m;
  EXPECT_TRUE(sweep_hit_probability(accepted));
}

TEST(HitProbabilitySweep, AttributionSharesAndTies) {
  using S = std::array<double, kAttributionSources>;
  // Indexed velocity, angle, BC, azimuth, wind direction, wind-speed spread, wind call.
  struct Case {
    S squared;
    std::optional<WezErrorSource> dominant;
    double wind_call, mv_sd, other;
  };
  // Shares are each part over the total of the squared terms. In the second case the total is 5:
  // wind call 1/5 = 0.2, MV SD 2/5 = 0.4, other (1+1)/5 = 0.4. Ties go to the later of wind call,
  // MV SD, other; a zero or NaN total gives no dominant source and zero shares.
  const Case cases[] = {
      {{4, 0, 0, 0, 0, 0, 4}, WezErrorSource::MvSd, 0.5, 0.5, 0.0},          // wind call = MV SD
      {{2, 1, 0, 0, 0, 1, 1}, WezErrorSource::Other, 0.2, 0.4, 0.4},         // MV SD = other
      {{1, 0, 0, 0, 0, 0, 3}, WezErrorSource::WindCall, 0.75, 0.25, 0.0},
      {{0, 1, 1, 1, 1, 1, 0}, WezErrorSource::Other, 0.0, 0.0, 1.0},
      {{0, 0, 0, 0, 0, 0, 0}, std::nullopt, 0.0, 0.0, 0.0},
      {{kNaN, 0, 0, 0, 0, 0, 1}, std::nullopt, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const Attribution a = attribute_misses(c.squared);
    EXPECT_EQ(a.dominant, c.dominant);
    EXPECT_DOUBLE_EQ(a.wind_call_share, c.wind_call);
    EXPECT_DOUBLE_EQ(a.mv_sd_share, c.mv_sd);
    EXPECT_DOUBLE_EQ(a.other_share, c.other);
  }
}

// Runs dropped (a velocity spread that stalls some bullets), runs short of
// an unreachable range and more runs than one batch: the same report from
// one thread as from many.
TEST(HitProbabilitySweep, SameReportFromOneThreadAsFromMany) {
  // A 400 m/s spread against about 823 m/s stalls some runs, and 800 m lies past where the bullet
  // lands near 700 m, so the last of the seven rows has no attribution while the first has one and
  // a nonzero hit probability.
  WezSweepRequest request = request_308(700);
  request.velocity_std_mps = 400.0;
  request.end_m = 800.0;
  base::set_worker_thread_limit(1);
  const WezReport alone = sweep(request);
  ASSERT_EQ(alone.rows.size(), 7u);
  EXPECT_TRUE(alone.rows.back().attribution_unavailable);
  EXPECT_FALSE(alone.rows.front().attribution_unavailable);
  EXPECT_GT(alone.rows.front().p_hit, 0.0);
  for (unsigned threads : {2u, 8u}) {
    SCOPED_TRACE(threads);
    base::set_worker_thread_limit(threads);
    expect_same_report(sweep(request), alone);
  }
  base::set_worker_thread_limit(0);
}

TEST(HitProbabilitySweep, ZeroSpreadsAndZeroRuns) {
  WezSweepRequest still = request_308(5);
  // With these spreads zero the hit probability is all or nothing: a 5 m circle gives 1 at every
  // range and a 1e-6 m one gives 0.
  still.velocity_std_mps = still.angle_std_deg = still.bc_std = still.wind_speed_std_mps = 0.0;
  still.target = WezCircle{5.0};
  still.end_m = 300.0;
  for (const WezRow& row : sweep(still).rows) {
    EXPECT_EQ(row.p_hit, 1.0);
    EXPECT_EQ(row.dominant_error_source, std::nullopt);
    // No source dominates and every share is 0, as with an all-zero case of attribute_misses.
    EXPECT_EQ(row.wind_call_share + row.mv_sd_share + row.other_share, 0.0);
    EXPECT_FALSE(row.attribution_unavailable);
  }
  still.target = WezCircle{1e-6};
  EXPECT_EQ(sweep(still).rows.front().p_hit, 0.0);

  // Zero runs give p_hit 0, yet attribution still works from the spreads: the 2.0 wind call error,
  // the only nonzero one, takes the whole share.
  WezSweepRequest none = request_308(0);
  none.velocity_std_mps = none.angle_std_deg = none.bc_std = none.wind_speed_std_mps = 0.0;
  none.wind_call_error_mps = 2.0;
  none.end_m = 200.0;
  const WezRow row = sweep(none).rows.at(0);
  EXPECT_EQ(row.p_hit, 0.0);
  EXPECT_EQ(row.dominant_error_source, WezErrorSource::WindCall);
  EXPECT_EQ(row.wind_call_share, 1.0);
}

// first sweeps only 400 m (row 0), second sweeps 300 and 400 m (400 is row 1). Equal requests at
// 400 m giving different hit probabilities show that the seed follows the row's position, not its
// distance; p_first strictly between 0 and 1 keeps the comparison meaningful.
TEST(HitProbabilitySweep, EachRangeIsSeededByItsPosition) {
  WezSweepRequest first = request_308(300);
  first.start_m = first.end_m = 400.0;
  WezSweepRequest second = first;
  second.start_m = 300.0;
  const double p_first = sweep(first).rows.at(0).p_hit;
  const double p_second = sweep(second).rows.at(1).p_hit;
  EXPECT_GT(p_first, 0.0);
  EXPECT_LT(p_first, 1.0);
  EXPECT_NE(p_first, p_second);
}

// A zero muzzle velocity fails the nominal solve with the engine's message; a 1e300 m/s wind call
// error passes the argument checks but fails a later solve, and only the engine prefix of that
// error is checked.
TEST(HitProbabilitySweep, FailedNominalOrAttributionSolvesEndTheSweep) {
  WezSweepRequest stalled = request_308(10);
  stalled.muzzle_velocity_mps = 0.0;
  auto nominal = sweep_hit_probability(stalled);
  ASSERT_FALSE(nominal);
  EXPECT_EQ(error_text(nominal.error()), "engine: muzzle_velocity must be finite and greater than zero");

  WezSweepRequest gale = request_308(10);
  gale.wind_call_error_mps = 1e300;
  auto attribution = sweep_hit_probability(gale);
  ASSERT_FALSE(attribution);
  EXPECT_EQ(error_text(attribution.error()).rfind("engine: ", 0), 0u) << error_text(attribution.error());
}

TEST(WezSolveTargetPlane, InterpolatesAtTheRangeOrGivesTheLastPoint) {
  const engine::BallisticInputs in = monte_carlo_shot_inputs({800.0, 0.0, 0.5, 0.01, 0.00782, 0.0}, std::nullopt);
  const engine::AtmosphericConditions station{15.0, 1013.25, 50.0, 0.0};
  // At 123.4 m the point lies exactly at that x and below kMuzzleHeightM; asked for 1500 m, beyond
  // where the path meets the ground, it gives the last point, short of 1500 m and at
  // kGroundHeightM.
  auto at = wez_solve_target_plane(in, {}, station, 2000.0, 123.4);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->x, 123.4);
  EXPECT_LT(at->y, kMuzzleHeightM);
  auto beyond = wez_solve_target_plane(in, {}, station, 2000.0, 1500.0);
  ASSERT_TRUE(beyond);
  EXPECT_LT(beyond->x, 1500.0);
  EXPECT_NEAR(beyond->y, kGroundHeightM, 1e-9);
}

}  // namespace
}  // namespace orvane::analysis
