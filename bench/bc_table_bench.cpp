// Benchmarks of the BC correction tables: one lookup (on the path of every
// solve that takes its segments from a table), loading a 1 MB BC5D table,
// and the segment generation of the trajectory command when the table
// loads, is missing, or fails its checksum (a failed load is tried again
// at every lookup). Not run by CI; run build/bc_table_bench to measure.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bc_bench_tables.h"
#include "commands/bc_table_segments.h"
#include "engine/bc_table.h"
#include "engine/bc_table_5d.h"

namespace {

using namespace orvane;

const bench::BenchTables& tables() { return bench::bench_tables(); }

void BM_Bc5dManagerLookup(benchmark::State& state) {
  engine::bc_table_5d::Bc5dTableManager manager(tables().good_dir);
  if (!manager.get_table(0.308)) state.SkipWithError("table did not load");
  double velocity = 500.0;
  for (auto _ : state) {
    velocity = velocity > 3500.0 ? 500.0 : velocity + 37.0;
    benchmark::DoNotOptimize(manager.lookup(0.308, "G7", 175.0, 0.243, 2750.0, velocity));
  }
}
BENCHMARK(BM_Bc5dManagerLookup);

void BM_BcCorrectionTableLookup(benchmark::State& state) {
  auto table = engine::bc_table::BcCorrectionTable::load(tables().bccr_file);
  if (!table) state.SkipWithError("table did not load");
  double velocity = 500.0;
  for (auto _ : state) {
    velocity = velocity > 3500.0 ? 500.0 : velocity + 37.0;
    benchmark::DoNotOptimize(table->lookup("G7", 0.243, 175.0, 2750.0, velocity));
  }
}
BENCHMARK(BM_BcCorrectionTableLookup);

void BM_Bc5dTableLoad1MB(benchmark::State& state) {
  const std::filesystem::path file = tables().good_dir / "bc5d_308.bin";
  for (auto _ : state) benchmark::DoNotOptimize(engine::bc_table_5d::Bc5dTable::load(file));
}
BENCHMARK(BM_Bc5dTableLoad1MB)->Unit(benchmark::kMicrosecond);

// The segments of a 2600 ft/s shot (25 lookups), as the trajectory command
// asks for them.
void generate_segments(benchmark::State& state, const std::filesystem::path& dir) {
  commands::Bc5dSegmentRequest request;
  request.drag_type = "G7";
  request.caliber_in = 0.308;
  request.bc = 0.243;
  request.weight_gr = 175.0;
  request.muzzle_velocity_fps = 2600.0;
  request.bullet_length_in = 1.24;
  for (auto _ : state) {
    engine::bc_table_5d::Bc5dTableManager manager(dir);
    benchmark::DoNotOptimize(commands::generate_bc5d_segments(manager, request));
  }
}

void BM_Bc5dSegmentsTableLoads(benchmark::State& state) {
  generate_segments(state, tables().good_dir);
}
BENCHMARK(BM_Bc5dSegmentsTableLoads)->Unit(benchmark::kMicrosecond);

void BM_Bc5dSegmentsTableMissing(benchmark::State& state) {
  generate_segments(state, tables().empty_dir);
}
BENCHMARK(BM_Bc5dSegmentsTableMissing)->Unit(benchmark::kMicrosecond);

void BM_Bc5dSegmentsTableFailsChecksum(benchmark::State& state) {
  generate_segments(state, tables().corrupt_dir);
}
BENCHMARK(BM_Bc5dSegmentsTableFailsChecksum)->Unit(benchmark::kMicrosecond);

}  // namespace
