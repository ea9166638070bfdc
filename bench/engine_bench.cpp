// Benchmarks of the engine's hot paths. Not run by CI; run
// build/engine_bench to measure.
#include <benchmark/benchmark.h>

#include "engine/atmosphere.h"
#include "engine/cli_api.h"

namespace {

using namespace orvane;

// A .308 in, 175 gr G7 projectile at Mach 2.2 in the standard atmosphere
// with a 10 mph crosswind and Coriolis at 45° N firing east.
engine::TrajectorySolver force_model_solver(bool custom_curve) {
  engine::BallisticInputs in;
  in.bc_value = 0.243;
  in.drag_model = engine::DragModel::G7;
  in.bullet_mass = 175 * base::kKgPerGrain;
  in.bullet_diameter = 0.308 * base::kMetresPerInch;
  in.bullet_length = 1.24 * base::kMetresPerInch;
  in.enable_coriolis = true;
  in.latitude = 45.0;
  in.shot_azimuth = 1.5707963267948966;
  if (custom_curve) {
    in.custom_drag_table = engine::DragTable::try_new({0.0, 0.8, 0.9, 1.0, 1.1, 1.5, 2.0, 2.5, 3.0},
                                              {0.12, 0.125, 0.15, 0.38, 0.40, 0.34, 0.30, 0.27, 0.24})
                               .value();
  }
  return engine::TrajectorySolver(std::move(in), {4.4704, 1.5707963267948966, 0.0},
                          {15.0, 1013.25, 50.0, 0.0}, false);
}

struct ForceModelCall {
  engine::TrajectorySolver solver;
  engine::derivatives::StationAir station;
  engine::Vector3 wind;
  engine::Vector3 velocity;
};

ForceModelCall force_model_call(bool custom_curve) {
  engine::TrajectorySolver solver = force_model_solver(custom_curve);
  const auto [t, p] = solver.station_temperature_pressure();
  const auto [density, sound] = engine::atmosphere::calculate_atmosphere(t, p, solver.atmosphere.humidity);
  const engine::derivatives::StationAir station{t, p, density / 1.225};
  const engine::Vector3 wind{-solver.wind.speed * std::cos(solver.wind.direction), 0.0,
                     -solver.wind.speed * std::sin(solver.wind.direction)};
  return {std::move(solver), station, wind, {2.2 * sound, -1.0, 0.2}};
}

// One call of the stand-alone force model (it prepares the solver's
// constants on every call).
void run_force_model(benchmark::State& state, bool custom_curve) {
  const ForceModelCall call = force_model_call(custom_curve);
  engine::Vector3 position{250.0, -0.4, 0.05};
  for (auto _ : state) {
    benchmark::DoNotOptimize(position);
    benchmark::DoNotOptimize(
        call.solver.calculate_acceleration(position, call.velocity, call.wind, call.station));
  }
}

// One stage of a solve: the force model prepared once, as the solve loop
// uses it.
void run_prepared_force_model(benchmark::State& state, bool custom_curve) {
  const ForceModelCall call = force_model_call(custom_curve);
  engine::derivatives::ForceModel model(call.solver, call.wind, call.station);
  engine::Vector3 position{250.0, -0.4, 0.05};
  for (auto _ : state) {
    benchmark::DoNotOptimize(position);
    benchmark::DoNotOptimize(model.acceleration(position, call.velocity));
  }
}

void BM_ForceModelG7Mach22WindCoriolis(benchmark::State& state) { run_force_model(state, false); }
BENCHMARK(BM_ForceModelG7Mach22WindCoriolis);

void BM_ForceModelCustomDragTable(benchmark::State& state) { run_force_model(state, true); }
BENCHMARK(BM_ForceModelCustomDragTable);

void BM_PreparedForceModelG7Mach22WindCoriolis(benchmark::State& state) {
  run_prepared_force_model(state, false);
}
BENCHMARK(BM_PreparedForceModelG7Mach22WindCoriolis);

void BM_PreparedForceModelCustomDragTable(benchmark::State& state) {
  run_prepared_force_model(state, true);
}
BENCHMARK(BM_PreparedForceModelCustomDragTable);

}  // namespace
