/*
 * Runs the Monte Carlo dispersion. One unperturbed baseline solve fixes the target plane and the
 * reference point on it. Runs are then drawn and flown in rounds on the worker threads, and their
 * impacts are appended to MonteCarloResults in run order. draw_dispersion_run and
 * fly_dispersion_run make up one run and share only the read-only DispersionShot and
 * DispersionSpreads. The only per-thread state is each thread's NormalVariates, created lazily
 * from the installed or system entropy source. The MonteCarloResults queries read the recorded
 * positions and treat the shortfall marker, or any non-finite component, as a run that never
 * reached the plane.
 */
#include "engine/monte_carlo.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

#include "base/parallel_for.h"

namespace orvane::engine {
namespace {

// Runs solved per hand-out to the worker threads: enough to keep every
// thread busy, few enough that a huge run count never allocates up front.
constexpr std::size_t kRunsPerRound = 4096;

constexpr const char* kNonFiniteSpread = "variation parameter is non-finite in (log)normal distribution";

// An impact at the target plane: every component finite and not the marker.
bool reached_plane(const Vector3& offset) {
  return std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z) &&
         offset.y != kShortfallMarkerM;
}

// A nullptr here means system_entropy. Each thread reads the pointer only while its own generator
// is still empty.
std::atomic<EntropySource> installed_entropy_source{nullptr};

// This thread's generator, seeded on first use.
thread_local std::optional<NormalVariates> thread_variates;

// Returns a pointer into this thread's storage, valid for the thread's lifetime. A failed seeding
// leaves the optional empty, so the thread tries again on its next call.
base::Result<NormalVariates*, OrvaneError> this_thread_variates() {
  if (!thread_variates) {
    EntropySource source = installed_entropy_source.load(std::memory_order_relaxed);
    auto seeded = seeded_from(source != nullptr ? source : system_entropy);
    if (!seeded) return base::Err(std::move(seeded).error());
    thread_variates.emplace(std::move(*seeded));
  }
  return &*thread_variates;
}

// The inputs are taken by value, so the baseline solver gets its own copy. The range cap is set
// after construction and before solve.
base::Result<TrajectoryResult, OrvaneError> solve_out_to(BallisticInputs inputs, const WindConditions& wind,
                                                   const AtmosphericConditions& atmosphere,
                                                   double solve_range_m) {
  TrajectorySolver solver(std::move(inputs), wind, atmosphere, false);
  solver.max_range = solve_range_m;
  return solver.solve();
}

// A shortfall is stored as the marker, not as the zero offset a short DispersionImpact carries, so
// reached_plane can tell it apart from a dead-centre hit at (0, 0, 0).
void record_run(MonteCarloResults& results, const DispersionImpact& impact) {
  results.ranges.push_back(impact.range_m);
  results.impact_velocities.push_back(impact.impact_velocity_mps);
  results.impact_positions.push_back(impact.reached_plane ? impact.offset_m
                                                          : Vector3{0.0, kShortfallMarkerM, 0.0});
}

}  // namespace

// Non-finite offsets also count as shortfalls. Example: 10 entries, 3 of them markers, give 3 / 10
// = 0.3.
double MonteCarloResults::target_shortfall_fraction() const {
  if (impact_positions.empty()) return 0.0;
  const auto valid = std::count_if(impact_positions.begin(), impact_positions.end(), reached_plane);
  return static_cast<double>(impact_positions.size() - static_cast<std::size_t>(valid)) /
         static_cast<double>(impact_positions.size());
}

std::optional<double> MonteCarloResults::target_plane_cep() const {
  std::vector<double> misses;
  for (const Vector3& offset : impact_positions) {
    if (!reached_plane(offset)) continue;
    const double miss = offset.norm();
    if (std::isfinite(miss)) misses.push_back(miss);
  }
  if (misses.empty()) return std::nullopt;
  // Index size / 2 picks the upper middle for an even count: with misses 1, 2, 3, 4 it returns the
  // element at index 2, which is 3. nth_element only partly orders the local copy, which is enough
  // to place that one element.
  const auto median = misses.begin() + static_cast<std::ptrdiff_t>(misses.size() / 2);
  std::nth_element(misses.begin(), median, misses.end());
  return *median;
}

// Shortfalls stay in the denominator. Example: 10 entries, 6 inside the radius and 2 short give
// 0.6, not 6 / 8.
double MonteCarloResults::hit_probability(double radius_m) const {
  if (impact_positions.empty()) return 0.0;
  const auto hits = std::count_if(impact_positions.begin(), impact_positions.end(),
                                  [radius_m](const Vector3& offset) {
                                    return reached_plane(offset) && offset.norm() < radius_m;
                                  });
  return static_cast<double>(hits) / static_cast<double>(impact_positions.size());
}

// Each pair of engine draws yields two variates. The sine half is cached in spare_ and returned by
// the next call without touching the engine.
double NormalVariates::standard_normal() {
  if (has_spare_) {
    has_spare_ = false;
    return spare_;
  }
  // Two uniforms from the top 53 bits; 1 − u lies in (0, 1], so the
  // logarithm is finite.
  constexpr double kUnitPerStep = 0x1.0p-53;
  const double u1 = 1.0 - static_cast<double>(engine_() >> 11) * kUnitPerStep;
  const double u2 = static_cast<double>(engine_() >> 11) * kUnitPerStep;
  const double radius = std::sqrt(-2.0 * std::log(u1));
  const double angle = 2.0 * std::numbers::pi * u2;
  spare_ = radius * std::sin(angle);
  has_spare_ = true;
  return radius * std::cos(angle);
}

// getrandom may fill fewer bytes than asked, so the loop carries on from where it stopped. An
// interrupted call is retried; any other error ends the loop with the system's error text.
base::Result<void, std::string> system_entropy(std::span<std::byte> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return base::Err(std::string(std::strerror(errno)));
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

void set_entropy_source(EntropySource source) {
  installed_entropy_source.store(source, std::memory_order_relaxed);
}

// The 32 bytes become eight 32-bit words in the machine's byte order. std::seed_seq then spreads
// them over the whole Mersenne-twister state.
base::Result<NormalVariates, OrvaneError> seeded_from(EntropySource source) {
  std::array<std::byte, kSeedBytes> bytes{};
  if (auto filled = source(bytes); !filled) {
    return base::Err(OrvaneError(std::string(kEntropyFailurePrefix) + filled.error()));
  }
  std::array<std::uint32_t, kSeedBytes / 4> words{};
  std::memcpy(words.data(), bytes.data(), bytes.size());
  std::seed_seq sequence(words.begin(), words.end());
  return NormalVariates(std::mt19937_64(sequence));
}

base::Result<void, OrvaneError> check_dispersion_spreads(const DispersionSpreads& spreads) {
  auto non_finite = [](const char* what) {
    return base::Err(OrvaneError(std::string("Invalid ") + what + " distribution: " + kNonFiniteSpread));
  };
  if (!std::isfinite(spreads.velocity_mps)) return non_finite("velocity");
  if (!std::isfinite(spreads.launch_angle_rad)) return non_finite("angle");
  if (!std::isfinite(spreads.bc)) return non_finite("BC");
  // −0.0 passes: it is not less than zero.
  if (!std::isfinite(spreads.wind_direction_rad) || spreads.wind_direction_rad < 0.0) {
    return base::Err(OrvaneError("Wind direction standard deviation must be finite and non-negative"));
  }
  if (!std::isfinite(spreads.wind_speed_mps)) return non_finite("wind speed");
  if (!std::isfinite(spreads.azimuth_rad)) return non_finite("azimuth");
  return {};
}

// The draw order is fixed, and changing it changes every sequence a given seed produces, the
// repeatable sweep's included. The velocity is drawn around 0 because it is later added to the
// solver's muzzle velocity as an offset.
DispersionDraw draw_dispersion_run(NormalVariates& variates, const BallisticInputs& mean,
                                   const WindConditions& mean_wind,
                                   const DispersionSpreads& spreads) {
  DispersionDraw draw;
  draw.velocity_offset_mps = variates.draw(0.0, spreads.velocity_mps);
  draw.launch_angle_rad = variates.draw(mean.muzzle_angle, spreads.launch_angle_rad);
  draw.bc = std::fmax(variates.draw(mean.bc_value, spreads.bc), kMinimumDrawnBc);
  draw.azimuth_rad = variates.draw(mean.azimuth_angle, spreads.azimuth_rad);
  draw.wind_speed_mps = variates.draw(mean_wind.speed, spreads.wind_speed_mps);
  draw.wind_direction_rad = variates.draw(mean_wind.direction, spreads.wind_direction_rad);
  return draw;
}

std::optional<DispersionImpact> fly_dispersion_run(const DispersionShot& shot,
                                                   const DispersionDraw& draw) {
  BallisticInputs inputs = shot.inputs;
  inputs.muzzle_angle = draw.launch_angle_rad;
  inputs.bc_value = draw.bc;
  inputs.azimuth_angle = draw.azimuth_rad;
  // A negative speed is the same wind blowing from the opposite side; the
  // direction is left unwrapped.
  const bool blows_as_drawn = draw.wind_speed_mps >= 0.0;
  const WindConditions wind{
      std::fabs(draw.wind_speed_mps),
      blows_as_drawn ? draw.wind_direction_rad : draw.wind_direction_rad + std::numbers::pi,
      shot.wind.vertical_speed};
  TrajectorySolver solver(std::move(inputs), wind, shot.atmosphere, false);
  // After construction, so the offset adds to any powder-temperature change.
  solver.inputs.muzzle_velocity = std::fmax(solver.inputs.muzzle_velocity + draw.velocity_offset_mps, 0.0);
  solver.max_range = shot.solve_range_m;
  auto result = solver.solve();
  // A solve that fails or yields no points drops the run.
  if (!result || result->points.empty()) return std::nullopt;
  DispersionImpact impact;
  impact.range_m = result->max_range;
  impact.impact_velocity_mps = result->impact_velocity;
  // When the plane lies beyond this run's final range, the run is returned as short with a zero
  // offset.
  if (shot.plane_m > result->max_range) return impact;
  const std::optional<Vector3> at_plane = result->position_at_range(shot.plane_m);
  // If interpolation fails inside the span, the run is dropped rather than recorded as a
  // shortfall.
  if (!at_plane) return std::nullopt;
  impact.reached_plane = true;
  // x is zeroed; only the vertical and lateral differences from the baseline are kept.
  impact.offset_m = {0.0, at_plane->y - shot.baseline_at_plane.y, at_plane->z - shot.baseline_at_plane.z};
  return impact;
}

// Example: humidity 0.45 gives 45 %, and 1.2 gives 100 %.
AtmosphericConditions record_station_atmosphere(const BallisticInputs& inputs) {
  return {inputs.temperature, inputs.pressure, std::clamp(inputs.humidity * 100.0, 0.0, 100.0),
          inputs.altitude};
}

// Example: a 600 m plane solves out to 2000 m and a 1500 m plane to 3000 m. A NaN plane makes fmax
// return 1000, which also gives 2000.
double dispersion_solve_range_m(double plane_m) {
  return 2.0 * std::fmax(plane_m, kMinimumHalfSolveRangeM);
}

base::Result<MonteCarloResults, OrvaneError> run_monte_carlo_with_wind_and_direction_std_dev(
    BallisticInputs inputs, const WindConditions& wind, const MonteCarloParams& params,
    double wind_direction_std_dev) {
  // The solve range comes from the requested plane or the record's target distance. The plane
  // itself falls back to the baseline's final range instead. Both are fixed before any run.
  const double solve_range_m =
      dispersion_solve_range_m(params.target_distance.value_or(inputs.target_distance));
  const AtmosphericConditions atmosphere = record_station_atmosphere(inputs);
  auto baseline = solve_out_to(inputs, wind, atmosphere, solve_range_m);
  if (!baseline) return base::Err(std::move(baseline).error());
  const double plane_m = params.target_distance.value_or(baseline->max_range);
  const std::optional<Vector3> baseline_at_plane = baseline->position_at_range(plane_m);
  if (!baseline_at_plane) return base::Err(OrvaneError(kNoBaselineAtPlane));

  const DispersionSpreads spreads{params.velocity_std_dev,   params.angle_std_dev,
                                  params.bc_std_dev,         params.azimuth_std_dev,
                                  params.wind_speed_std_dev, wind_direction_std_dev};
  // The spreads are checked only after the baseline has solved, so a baseline error is reported
  // first.
  if (auto checked = check_dispersion_spreads(spreads); !checked) return base::Err(checked.error());

  const DispersionShot shot{inputs, wind, atmosphere, solve_range_m, plane_m, *baseline_at_plane};
  MonteCarloResults results;
  // Every round reuses one buffer of at most 4096 slots. Example: 10 000 runs go as rounds of
  // 4096, 4096 and 1808.
  std::vector<std::optional<DispersionImpact>> round(
      std::min<std::size_t>(params.num_simulations, kRunsPerRound));
  std::mutex seed_failure_mutex;
  std::optional<OrvaneError> seed_failure;
  for (std::size_t done = 0; done < params.num_simulations;) {
    const std::size_t count = std::min(params.num_simulations - done, kRunsPerRound);
    base::parallel_for(count, [&](std::size_t i) {
      // The slot is cleared first, so a result from an earlier round cannot survive into this one
      // when seeding fails.
      round[i].reset();
      auto variates = this_thread_variates();
      if (!variates) {
        std::lock_guard<std::mutex> lock(seed_failure_mutex);
        // Only the first seeding error is kept; other threads may still finish their runs of this
        // round.
        if (!seed_failure) seed_failure = variates.error();
        return;
      }
      round[i] = fly_dispersion_run(shot, draw_dispersion_run(**variates, inputs, wind, spreads));
    });
    // The check comes after the whole round, so nothing from a round with a seeding failure is
    // recorded.
    if (seed_failure) return base::Err(std::move(*seed_failure));
    // Appending by index keeps the run order independent of which thread solved which run.
    for (std::size_t i = 0; i < count; ++i) {
      if (round[i]) record_run(results, *round[i]);
    }
    done += count;
  }
  // Ends here when zero runs were requested or every run was dropped.
  if (results.ranges.empty()) return base::Err(OrvaneError(kNoSuccessfulSimulations));
  return results;
}

}  // namespace orvane::engine
