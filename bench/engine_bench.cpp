#include <benchmark/benchmark.h>

#include "engine/text_format.h"

static void BM_FormatNumber(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(orvane::format_number(853.44));
}
BENCHMARK(BM_FormatNumber);
