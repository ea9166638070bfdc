/*
 * Computes, for each range of a sweep, the hit probability and the group of error sources that
 * dominates the miss. sweep_hit_probability validates the span and the spreads and builds the
 * range list. It then runs every nominal solve in parallel, followed by the attribution solves of
 * the ranges before the first failure, and EarliestFailure keeps errors keyed by the order in
 * which one thread would meet them. Only when all of these succeed does simulate_ranges draw each
 * range's runs on the calling thread and solve them in fixed-size batches on the workers. Its
 * tallies and attribute_misses' shares fill the WezRows.
 */
#include "analysis/hit_probability_sweep.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <utility>

#include "base/parallel_for.h"
#include "base/text_format.h"
#include "base/unit_factors.h"
#include "engine/atmosphere.h"
#include "engine/monte_carlo.h"

namespace orvane::analysis {
namespace {

using engine::DispersionDraw;
using engine::DispersionShot;
using engine::DispersionSpreads;

// Scaled by the step in wez_ranges, so a 25 m step tolerates 2.5e-8 m of accumulated rounding past
// the end.
constexpr double kEndTolerancePerStep = 1e-9;
// The sweep's own station: 15 °C, 1013.25 hPa, 50 % humidity at sea level,
// which is also the station the default record describes.
constexpr engine::AtmosphericConditions kSweepAtmosphere{engine::atmosphere::kStandardTemperatureC,
                                                 engine::atmosphere::kStandardPressureHpa, 50.0, 0.0};
// Runs drawn before they are handed to the worker threads together; fixed,
// so that the draws never depend on the thread count.
constexpr std::size_t kRunsPerBatch = 4096;
// Order of a sweep's solves as one thread makes them: per range its nominal
// solve, then its attribution solves.
constexpr std::size_t kSolvesPerRange = 1 + kAttributionSources;

// The spreads of a sweep in SI units.
struct SweepSpreads {
  double velocity_mps = 0.0;
  double angle_rad = 0.0;       // σa
  double bc = 0.0;
  double azimuth_rad = 0.0;     // σz, half the angle spread
  double direction_rad = 0.0;   // σd
  double wind_std_mps = 0.0;    // before combining
  double call_error_mps = 0.0;
  double combined_wind_mps = 0.0;  // σw
};

// Degrees become radians and σz is half of σa, e.g. --angle-std 1 gives σa ≈ 0.01745 rad and σz ≈
// 0.00873 rad.
SweepSpreads sweep_spreads(const WezSweepRequest& r) {
  SweepSpreads s;
  s.velocity_mps = r.velocity_std_mps;
  s.angle_rad = r.angle_std_deg * base::kRadiansPerDegree;
  s.bc = r.bc_std;
  s.azimuth_rad = s.angle_rad * 0.5;
  s.direction_rad = r.wind_direction_std_deg * base::kRadiansPerDegree;
  s.wind_std_mps = r.wind_speed_std_mps;
  s.call_error_mps = r.wind_call_error_mps;
  // hypot does not overflow in its intermediate squares, e.g. 3 and 4 m/s combine to 5 m/s; it is
  // still infinite when either input is, and refuse_spreads reports that case.
  s.combined_wind_mps = std::hypot(r.wind_speed_std_mps, r.wind_call_error_mps);
  return s;
}

std::string not_finite(std::string_view option, double value) {
  return std::string(option) + " must be a finite number, got " + base::format_number(value);
}

// A spread that a run cannot be drawn with would fail every range's
// simulation, and each range would then print P(hit) 0 % as if it had been
// measured. Such a spread is refused once, before any solve, naming its
// option: the same values the engine's own checks refuse, in their order.
std::optional<std::string> refuse_spreads(const WezSweepRequest& r, const SweepSpreads& s) {
  // Each message quotes the option as the user typed it (degrees for angles), not the converted
  // value.
  if (!std::isfinite(s.velocity_mps)) return not_finite("--velocity-std", r.velocity_std_mps);
  if (!std::isfinite(s.angle_rad)) return not_finite("--angle-std", r.angle_std_deg);
  if (!std::isfinite(s.bc)) return not_finite("--bc-std", r.bc_std);
  // Only the wind-direction spread is refused for being negative; a negative velocity, angle or BC
  // spread passes these checks.
  if (!std::isfinite(s.direction_rad) || s.direction_rad < 0.0) {
    return "--wind-direction-std must be finite and not negative, got " +
           base::format_number(r.wind_direction_std_deg);
  }
  // Its parts are tested first, so the combined message appears only when both parts are finite
  // and their quadrature sum overflows.
  if (!std::isfinite(s.combined_wind_mps)) {
    if (!std::isfinite(r.wind_speed_std_mps)) return not_finite("--wind-std", r.wind_speed_std_mps);
    if (!std::isfinite(r.wind_call_error_mps)) {
      return not_finite("--wind-call-error", r.wind_call_error_mps);
    }
    return std::string(
        "--wind-std and --wind-call-error combine in quadrature to a wind spread too large to "
        "simulate");
  }
  return std::nullopt;
}

// One attribution solve: the spread it moves and how it moves the shot.
struct AttributionMove {
  // The spread this move steps by; a move whose spread is not positive is skipped in the
  // attribution pass.
  double SweepSpreads::*spread;
  // Applies one positive step of that spread to copies of the nominal inputs and wind.
  void (*apply)(engine::BallisticInputs& inputs, engine::WindConditions& wind, const SweepSpreads& s);
};

// Indexed by AttributionSource.
constexpr std::array<AttributionMove, kAttributionSources> kAttributionMoves{{
    {&SweepSpreads::velocity_mps,
     [](engine::BallisticInputs& in, engine::WindConditions&, const SweepSpreads& s) {
       // Clamped at 0 so that a large velocity spread never gives a negative muzzle velocity.
       in.muzzle_velocity = std::fmax(0.0, in.muzzle_velocity + s.velocity_mps);
     }},
    {&SweepSpreads::angle_rad, [](engine::BallisticInputs& in, engine::WindConditions&,
                                  const SweepSpreads& s) { in.muzzle_angle += s.angle_rad; }},
    {&SweepSpreads::bc,
     [](engine::BallisticInputs& in, engine::WindConditions&, const SweepSpreads& s) {
       // Floored at engine::kMinimumDrawnBc.
       in.bc_value = std::fmax(engine::kMinimumDrawnBc, in.bc_value + s.bc);
     }},
    {&SweepSpreads::azimuth_rad, [](engine::BallisticInputs& in, engine::WindConditions&,
                                    const SweepSpreads& s) { in.azimuth_angle += s.azimuth_rad; }},
    {&SweepSpreads::direction_rad, [](engine::BallisticInputs&, engine::WindConditions& w,
                                      const SweepSpreads& s) { w.direction += s.direction_rad; }},
    {&SweepSpreads::wind_std_mps,
     [](engine::BallisticInputs&, engine::WindConditions& w, const SweepSpreads& s) { w.speed += s.wind_std_mps; }},
    {&SweepSpreads::call_error_mps,
     [](engine::BallisticInputs&, engine::WindConditions& w, const SweepSpreads& s) { w.speed += s.call_error_mps; }},
}};

// The failure met first in the order one thread would meet it, whichever
// worker thread finds it.
class EarliestFailure {
 public:
  // Keeps the error with the smallest order. Each order belongs to one solve task only, so two
  // equal orders never compete.
  void record(std::size_t order, engine::OrvaneError error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_ || order < order_) {
      order_ = order;
      error_ = std::move(error);
    }
  }
  // Solves at or after this order need not be made.
  std::size_t order() const { return error_ ? order_ : std::numeric_limits<std::size_t>::max(); }
  std::optional<engine::OrvaneError> take() { return std::move(error_); }

 private:
  std::mutex mutex_;
  // Meaningful only while error_ holds a value; order() reports the maximum otherwise.
  std::size_t order_ = 0;
  std::optional<engine::OrvaneError> error_;
};

// Dropped marks a failed run, which is neither counted nor scored.
enum class RunOutcome : std::uint8_t { Dropped, Miss, Hit };

struct TargetTest {
  // Edges count as hits; v is the vertical and h the horizontal offset from the point of aim.
  bool operator()(const WezRectangle& box, double v, double h) const {
    return std::fabs(v) <= box.height_m / 2.0 && std::fabs(h) <= box.width_m / 2.0;
  }
  bool operator()(const WezCircle& circle, double v, double h) const {
    return std::sqrt(v * v + h * h) <= circle.radius_m;
  }
};

// One range of the sweep as the runs see it.
struct RangeShot {
  double range_m = 0.0;
  // The distance the solve runs out to, beyond range_m.
  double solve_range_m = 0.0;
  // Filled by the nominal pass before any run or attribution solve reads it.
  engine::Vector3 nominal;
};

RunOutcome fly_run(const engine::BallisticInputs& inputs, const engine::WindConditions& wind, const RangeShot& range,
                   const DispersionDraw& draw, const WezTargetSize& target) {
  // The nominal solve is the baseline: same record, wind, station and reach.
  const DispersionShot shot{inputs, wind, kSweepAtmosphere, range.solve_range_m, range.range_m, range.nominal};
  // An empty impact means the run failed.
  const std::optional<engine::DispersionImpact> impact = engine::fly_dispersion_run(shot, draw);
  if (!impact) return RunOutcome::Dropped;
  // A run that never gets to the range is a certain miss.
  if (!impact->reached_plane) return RunOutcome::Miss;
  // Adding the nominal point turns the offset into a position, and subtracting the aim height
  // measures from the point of aim, e.g. nominal y 1.40 m plus an offset of 0.05 m gives v = 1.45
  // − 1.55 = −0.10 m.
  const double v = impact->offset_m.y + range.nominal.y - kPointOfAimHeightM;
  // Nothing is subtracted horizontally, because the target is centred at z = 0.
  const double h = impact->offset_m.z + range.nominal.z;
  // Dispatches to the TargetTest overload that matches the target's shape.
  const bool hit = std::visit([&](const auto& shape) { return TargetTest{}(shape, v, h); }, target);
  return hit ? RunOutcome::Hit : RunOutcome::Miss;
}

struct RunTally {
  // Runs that were not dropped; hits is a subset of them.
  std::uint64_t counted = 0;
  std::uint64_t hits = 0;
};

// P(hit) of every range: each range's runs drawn from its own generator in
// order, solved a batch at a time on the worker threads.
std::vector<RunTally> simulate_ranges(const WezSweepRequest& request, const engine::BallisticInputs& inputs,
                                      const engine::WindConditions& wind, const SweepSpreads& s,
                                      const std::vector<RangeShot>& ranges) {
  // The draws use the combined σw, while attribution moves the wind std and the call error
  // separately.
  const DispersionSpreads spreads{s.velocity_mps, s.angle_rad,         s.bc,
                                  s.azimuth_rad,  s.combined_wind_mps, s.direction_rad};
  std::vector<RunTally> tallies(ranges.size());
  // Buffers are sized once and reused for every batch; a batch may mix runs of consecutive ranges,
  // and owner records the range of each run.
  std::vector<DispersionDraw> draws(kRunsPerBatch);
  std::vector<std::size_t> owner(kRunsPerBatch);
  std::vector<RunOutcome> outcomes(kRunsPerBatch);
  std::size_t filled = 0;
  auto solve_batch = [&] {
    // Only the first filled slots are solved; slots past filled still hold draws from an earlier
    // batch.
    base::parallel_for(filled, [&](std::size_t i) {
      outcomes[i] = fly_run(inputs, wind, ranges[owner[i]], draws[i], request.target);
    });
    // Tallied on the calling thread after the parallel pass, so the tallies need no lock.
    for (std::size_t i = 0; i < filled; ++i) {
      if (outcomes[i] == RunOutcome::Dropped) continue;
      ++tallies[owner[i]].counted;
      if (outcomes[i] == RunOutcome::Hit) ++tallies[owner[i]].hits;
    }
    filled = 0;
  };
  for (std::size_t m = 0; m < ranges.size(); ++m) {
    // Each range seeds its own generator from its index, so range m's draws do not depend on how
    // many runs the earlier ranges used; range 0's seed is kRangeSeedSalt itself.
    engine::NormalVariates variates(std::mt19937_64(static_cast<std::uint64_t>(m) ^ kRangeSeedSalt));
    for (std::uint64_t run = 0; run < request.sims_per_range; ++run) {
      // Drawing stays on this thread because the generator carries state from draw to draw; only
      // the solves run in parallel.
      draws[filled] = engine::draw_dispersion_run(variates, inputs, wind, spreads);
      owner[filled] = m;
      // Flushes when full, e.g. with 1000 runs per range the first batch holds ranges 0 to 3 and
      // 96 runs of range 4.
      if (++filled == kRunsPerBatch) solve_batch();
    }
  }
  // Solves the last, partial batch; filled may be 0 here.
  solve_batch();
  return tallies;
}

}  // namespace

engine::BallisticInputs monte_carlo_shot_inputs(const MonteCarloLoad& load,
                                                std::optional<engine::DragTable> drag_table) {
  engine::BallisticInputs inputs;
  inputs.bc_value = load.bc;
  inputs.bullet_mass = load.mass_kg;
  inputs.muzzle_velocity = load.muzzle_velocity_mps;
  inputs.bullet_diameter = load.diameter_m;
  inputs.muzzle_angle = load.launch_angle_rad;
  inputs.cant_angle = load.cant_rad;
  inputs.sight_height = kSightHeightM;
  inputs.muzzle_height = kMuzzleHeightM;
  inputs.target_height = 0.0;
  inputs.ground_threshold = kGroundHeightM;
  inputs.custom_drag_table = std::move(drag_table);
  return inputs;
}

std::vector<double> wez_ranges(double start_m, double end_m, double step_m) {
  std::vector<double> ranges;
  // E.g. start 0, end 100, step 25 gives 0, 25, 50, 75 and 100.
  const double last_m = end_m + kEndTolerancePerStep * step_m;
  // Repeated addition, as a shooter steps out a course of fire.
  for (double r = start_m; !(r > last_m) && ranges.size() < kMaxSweepRanges; r += step_m) {
    ranges.push_back(r);
  }
  return ranges;
}

base::Result<engine::Vector3, engine::OrvaneError> wez_solve_target_plane(
    engine::BallisticInputs inputs, const engine::WindConditions& wind, const engine::AtmosphericConditions& atmosphere,
    double solve_range_m, double range_m) {
  engine::TrajectorySolver solver(std::move(inputs), wind, atmosphere, false);
  solver.max_range = solve_range_m;
  auto result = solver.solve();
  if (!result) return base::Err(std::move(result).error());
  // An empty trajectory is refused before position_at_range reads it.
  if (result->points.empty()) return base::Err(engine::OrvaneError("trajectory has no points"));
  return *result->position_at_range(range_m);
}

Attribution attribute_misses(const std::array<double, kAttributionSources>& s) {
  auto at = [&s](AttributionSource source) { return s[static_cast<std::size_t>(source)]; };
  const double other = at(AttributionSource::Angle) + at(AttributionSource::Bc) +
                       at(AttributionSource::Azimuth) + at(AttributionSource::WindDirection) +
                       at(AttributionSource::WindSpeedSpread);
  const double total = (at(AttributionSource::Velocity) + at(AttributionSource::WindCall)) + other;
  Attribution shares;
  // The negated test also treats a NaN total as not positive, leaving every share 0 and no source
  // dominant.
  if (!(total > 0.0)) return shares;
  shares.wind_call_share = at(AttributionSource::WindCall) / total;
  shares.mv_sd_share = at(AttributionSource::Velocity) / total;
  shares.other_share = other / total;
  const std::pair<WezErrorSource, double> groups[] = {{WezErrorSource::WindCall, shares.wind_call_share},
                                                      {WezErrorSource::MvSd, shares.mv_sd_share},
                                                      {WezErrorSource::Other, shares.other_share}};
  double largest = 0.0;
  for (const auto& [group, share] : groups) {
    // share >= largest lets a later equal share win, e.g. wind call 0.4, MV SD 0.4 and other 0.2
    // give MV SD.
    if (share > 0.0 && (!shares.dominant || share >= largest)) {
      shares.dominant = group;
      largest = share;
    }
  }
  return shares;
}

base::Result<WezReport, SweepError> sweep_hit_probability(const WezSweepRequest& request) {
  // The negated comparisons also reject NaN.
  if (!(std::isfinite(request.step_m) && request.step_m > 0.0)) return base::Err(SweepError(kStepError));
  if (!(std::isfinite(request.start_m) && std::isfinite(request.end_m) && request.start_m <= request.end_m)) {
    return base::Err(SweepError(kSpanError));
  }
  const SweepSpreads spreads = sweep_spreads(request);
  if (std::optional<std::string> refused = refuse_spreads(request, spreads)) {
    return base::Err(SweepError(std::move(*refused)));
  }

  // The braced values follow MonteCarloLoad's member order, and the angles are converted to
  // radians here.
  const engine::BallisticInputs inputs = monte_carlo_shot_inputs(
      {request.muzzle_velocity_mps, request.launch_angle_deg * base::kRadiansPerDegree, request.bc,
       request.mass_kg, request.diameter_m, request.cant_deg * base::kRadiansPerDegree},
      request.drag_table);
  const engine::WindConditions wind{request.wind_speed_mps, request.wind_direction_deg * base::kRadiansPerDegree,
                            request.wind_vertical_mps};
  std::vector<RangeShot> ranges;
  for (double range_m : wez_ranges(request.start_m, request.end_m, request.step_m)) {
    // nominal stays at zero until the nominal pass fills it in.
    ranges.push_back({range_m, engine::dispersion_solve_range_m(range_m), {}});
  }

  // Nominal solves of every range, then the attribution solves of the
  // ranges they reach; the first failure in range order ends the sweep.
  EarliestFailure failure;
  // Each task writes only its own RangeShot, so ranges needs no lock.
  base::parallel_for(ranges.size(), [&](std::size_t m) {
    RangeShot& range = ranges[m];
    auto nominal = wez_solve_target_plane(inputs, wind, kSweepAtmosphere, range.solve_range_m, range.range_m);
    if (nominal) {
      range.nominal = *nominal;
    } else {
      // The order m × 8 places range m's nominal solve before its seven attribution solves and
      // after all of range m − 1's solves.
      failure.record(m * kSolvesPerRange, std::move(nominal).error());
    }
  });
  auto reaches = [&](const RangeShot& range) { return range.nominal.x >= range.range_m - kReachToleranceM; };
  std::vector<std::array<double, kAttributionSources>> squared_miss(ranges.size());
  // Attribution runs only for ranges before the first failed nominal, e.g. a failure at range 3
  // records order 24, so only ranges 0 to 2 are attributed. With no failure, order() is the
  // maximum and every range is attributed.
  const std::size_t attributed_ranges = std::min(ranges.size(), failure.order() / kSolvesPerRange);
  base::parallel_for(attributed_ranges * kAttributionSources, [&](std::size_t task) {
    const std::size_t m = task / kAttributionSources;
    const std::size_t source = task % kAttributionSources;
    const RangeShot& range = ranges[m];
    const AttributionMove& move = kAttributionMoves[source];
    // Zeroed first so that every skipped source contributes nothing.
    squared_miss[m][source] = 0.0;
    // A range the nominal does not reach gets no attribution solves, and a source with a zero
    // spread is not solved.
    if (!reaches(range) || !(spreads.*move.spread > 0.0)) return;
    engine::BallisticInputs moved_inputs = inputs;
    engine::WindConditions moved_wind = wind;
    move.apply(moved_inputs, moved_wind, spreads);
    auto point = wez_solve_target_plane(std::move(moved_inputs), moved_wind, kSweepAtmosphere,
                                        range.solve_range_m, range.range_m);
    if (!point) {
      // This order is smaller than that of any later range's nominal solve, so an earlier
      // attribution failure replaces a later nominal error.
      failure.record(m * kSolvesPerRange + 1 + source, std::move(point).error());
      return;
    }
    const double dy = point->y - range.nominal.y;
    const double dz = point->z - range.nominal.z;
    squared_miss[m][source] = dy * dy + dz * dz;
  });
  // Any failure ends the sweep before the Monte Carlo runs, with the earliest error in
  // single-thread order.
  if (std::optional<engine::OrvaneError> error = failure.take()) return base::Err(SweepError(std::move(*error)));

  const std::vector<RunTally> tallies = simulate_ranges(request, inputs, wind, spreads, ranges);
  WezReport report;
  report.target_size = request.target;
  report.wind_speed_std_mps = request.wind_speed_std_mps;
  report.wind_call_error_mps = request.wind_call_error_mps;
  report.combined_wind_speed_std_mps = spreads.combined_wind_mps;
  report.num_sims_per_step = request.sims_per_range;
  report.rows.reserve(ranges.size());
  for (std::size_t m = 0; m < ranges.size(); ++m) {
    WezRow row;
    row.range_m = ranges[m].range_m;
    const RunTally& tally = tallies[m];
    // No counted run gives P(hit) 0, e.g. when every run was dropped or sims_per_range is 0.
    row.p_hit = tally.counted == 0 ? 0.0 : static_cast<double>(tally.hits) / static_cast<double>(tally.counted);
    if (reaches(ranges[m])) {
      const Attribution shares = attribute_misses(squared_miss[m]);
      row.wind_call_share = shares.wind_call_share;
      row.mv_sd_share = shares.mv_sd_share;
      row.other_share = shares.other_share;
      row.dominant_error_source = shares.dominant;
    } else {
      // An unreached range keeps zero shares and no dominant source, and is flagged instead.
      row.attribution_unavailable = true;
    }
    report.rows.push_back(row);
  }
  return report;
}

}  // namespace orvane::analysis
