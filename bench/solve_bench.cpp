// Solve benchmarks: a 1000-yard flight of a .308 in, 175 gr G7 0.243 bullet
// at 2600 ft/s in the standard atmosphere with the default Dormand-Prince
// integrator; the same after zeroing at 100 yd; the same with 10 m samples.
#include <benchmark/benchmark.h>

#include "base/unit_factors.h"
#include "engine/cli_api.h"
#include "engine/trajectory_result.h"

namespace {

using namespace orvane;


// Muzzle velocity 2600 × 0.3048 = 792.48 m/s and max_range 1000 yd = 914.4 m; the wind vector is
// zero, and the atmosphere values are passed in the order the constructor takes them.
engine::TrajectorySolver thousand_yard_solver(bool sampled) {
  engine::BallisticInputs in;
  in.bc_value = 0.243;
  in.drag_model = engine::DragModel::G7;
  in.bullet_mass = 175.0 * base::kKgPerGrain;
  in.bullet_diameter = 0.308 * base::kMetresPerInch;
  in.bullet_length = 1.24 * base::kMetresPerInch;
  in.muzzle_velocity = 2600.0 * 0.3048;
  in.sample_trajectory = sampled;
  // The interval is set in both variants; only the sampled variant turns sampling on.
  in.sample_interval = 10.0;
  engine::TrajectorySolver solver(std::move(in), {0.0, 0.0, 0.0}, {15.0, 1013.25, 50.0, 0.0},
                                   false);
  solver.max_range = 1000.0 * base::kMetresPerYard;
  return solver;
}

void BM_Solve1000Yards(benchmark::State& state) {
  // Built once outside the loop; solve() is called on a const solver, so every iteration starts
  // from the same state.
  const auto solver = thousand_yard_solver(false);
  for (auto _ : state) {
    auto result = solver.solve();
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_Solve1000Yards)->Unit(benchmark::kMicrosecond);

void BM_Zero100YardsThenSolve1000Yards(benchmark::State& state) {
  const auto prototype = thousand_yard_solver(false);
  for (auto _ : state) {
    // A fresh copy each iteration, because calculate_and_set_zero_angle changes the solver;
    // without it later iterations would start already zeroed at 100 yd (91.44 m).
    auto solver = prototype;
    auto angle = solver.calculate_and_set_zero_angle(100.0 * base::kMetresPerYard, 0.05);
    benchmark::DoNotOptimize(angle);
    auto result = solver.solve();
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_Zero100YardsThenSolve1000Yards)->Unit(benchmark::kMicrosecond);

// The difference from BM_Solve1000Yards is the cost of recording samples every 10 m over 914.4 m.
void BM_Solve1000YardsSampledEvery10m(benchmark::State& state) {
  const auto solver = thousand_yard_solver(true);
  for (auto _ : state) {
    auto result = solver.solve();
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_Solve1000YardsSampledEvery10m)->Unit(benchmark::kMicrosecond);

}  // namespace
