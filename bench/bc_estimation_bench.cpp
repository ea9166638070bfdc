// BC estimation by grid search: one candidate of the objective, and the
// whole search of `estimate-bc --drag-model both` over four drop points,
// on one thread and on all hardware threads. Not run by CI; run
// build/bc_estimation_bench to measure.
#include <benchmark/benchmark.h>

#include "analysis/bc_grid_search.h"
#include "base/parallel_for.h"
#include "engine/bc_fit.h"

namespace {

using namespace orvane;

// A 175 gr .308 at 2700 ft/s: four dope-card drops (in → m) at 100 to 600 yd.
analysis::BcEstimationRequest four_drops(bool zeroed) {
  analysis::BcEstimationRequest r;
  r.drop_pairs = {{91.44, 0.0}, {274.32, 14 * 0.0254}, {457.2, 55 * 0.0254}, {548.64, 95 * 0.0254}};
  r.drag_models = {engine::DragModel::G1, engine::DragModel::G7};
  r.muzzle_velocity_mps = 822.96;
  r.mass_kg = 175 * base::kKgPerGrain;
  r.diameter_m = 0.308 * base::kMetresPerInch;
  if (zeroed) r.zero_range_m = 91.44;
  r.sight_height_m = 0.05;
  return r;
}

void BM_ObjectiveOneCandidate(benchmark::State& state) {
  const bool zeroed = state.range(0) != 0;
  const analysis::BcEstimationRequest r = four_drops(zeroed);
  engine::BcFitContext c;
  c.muzzle_velocity_mps = r.muzzle_velocity_mps;
  c.bullet_mass_kg = r.mass_kg;
  c.bullet_diameter_m = r.diameter_m;
  c.sight_height_m = r.sight_height_m;
  c.zero_range_m = r.zero_range_m;
  c.largest_distance_m = 548.64;
  c.observations = r.drop_pairs;
  c.reference_height_m = zeroed ? r.sight_height_m : 0.0;
  const engine::BcFitObjective objective = engine::estimate_bc_fit(c);
  for (auto _ : state) benchmark::DoNotOptimize(objective(0.475));
}
BENCHMARK(BM_ObjectiveOneCandidate)->ArgName("zeroed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Arguments: worker threads (0: all hardware threads), zeroed.
void BM_GridSearchBothModelsFourDrops(benchmark::State& state) {
  base::set_worker_thread_limit(static_cast<unsigned>(state.range(0)));
  const analysis::BcEstimationRequest r = four_drops(state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(analysis::estimate_bc_variants(r));
  base::set_worker_thread_limit(0);
}
BENCHMARK(BM_GridSearchBothModelsFourDrops)
    ->ArgNames({"threads", "zeroed"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
