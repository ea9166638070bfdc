// Monte Carlo benchmarks: the dispersion runner with 1000 runs and the
// default hit-probability sweep (nine ranges of 1000 runs), each of a 168 gr
// .308 at 2700 ft/s with the monte-carlo command's default spreads, on 1, 2
// and 4 threads and on every hardware thread (the argument is the thread
// count; 0 means all). The ratios to one thread are the speed-ups of the
// parallel solves.
#include <benchmark/benchmark.h>

#include "analysis/hit_probability_sweep.h"
#include "base/parallel_for.h"
#include "base/unit_factors.h"
#include "engine/monte_carlo.h"

namespace {

using namespace orvane;


analysis::MonteCarloLoad load_308() {
  return {2700 * 0.3048, 0.0, 0.5, 168 * 6.479891e-05, 0.308 * 0.0254, 0.0};
}

void use_threads(benchmark::State& state) {
  base::set_worker_thread_limit(static_cast<unsigned>(state.range(0)));
  state.counters["threads"] = base::worker_thread_count();
}

void BM_MonteCarlo1000Runs(benchmark::State& state) {
  use_threads(state);
  const engine::BallisticInputs inputs = analysis::monte_carlo_shot_inputs(load_308(), std::nullopt);
  engine::MonteCarloParams params;
  params.num_simulations = 1000;
  params.velocity_std_dev = 0.3048;
  params.angle_std_dev = 0.1 * base::kRadiansPerDegree;
  params.bc_std_dev = 0.01;
  params.wind_speed_std_dev = 0.44704;
  params.azimuth_std_dev = 0.05 * base::kRadiansPerDegree;
  for (auto _ : state) {
    auto results = engine::run_monte_carlo_with_wind_and_direction_std_dev(inputs, {}, params, 0.0);
    if (!results) state.SkipWithError("the runner failed");
    benchmark::DoNotOptimize(results);
  }
  base::set_worker_thread_limit(0);
}
BENCHMARK(BM_MonteCarlo1000Runs)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DefaultWezSweep(benchmark::State& state) {
  use_threads(state);
  analysis::WezSweepRequest request;
  const analysis::MonteCarloLoad load = load_308();
  request.sims_per_range = 1000;
  request.target = analysis::WezRectangle{18 * 0.0254, 30 * 0.0254};
  request.muzzle_velocity_mps = load.muzzle_velocity_mps;
  request.bc = load.bc;
  request.mass_kg = load.mass_kg;
  request.diameter_m = load.diameter_m;
  request.velocity_std_mps = 0.3048;
  request.angle_std_deg = 0.1;
  request.bc_std = 0.01;
  request.wind_speed_std_mps = 0.44704;
  request.start_m = 200 * 0.9144;
  request.end_m = 1000 * 0.9144;
  request.step_m = 100 * 0.9144;
  for (auto _ : state) {
    auto report = analysis::sweep_hit_probability(request);
    if (!report) state.SkipWithError("the sweep failed");
    benchmark::DoNotOptimize(report);
  }
  base::set_worker_thread_limit(0);
}
BENCHMARK(BM_DefaultWezSweep)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
