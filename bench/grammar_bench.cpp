// Cost of building the command tree, which every run pays before parsing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "args/parse.h"
#include "cli/grammar.h"

namespace {

// Each iteration builds and then drops one full root command; DoNotOptimize keeps the build from
// being removed as unused.
void BM_BuildRootCommand(benchmark::State& state) {
  for (auto _ : state) {
    orvane::args::Command root = orvane::cli::build_root_command();
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_BuildRootCommand)->Unit(benchmark::kMicrosecond);

// The build stays inside the loop, so subtracting BM_BuildRootCommand leaves the parse; colour is
// off, so no terminal styling is chosen.
void BM_BuildAndParseTrajectory(benchmark::State& state) {
  const std::vector<std::string> words = {"trajectory", "-v", "2700", "-b", "0.462", "-m", "175", "-d", "0.308",
                                          "--wind-speed", "10", "--wind-direction", "90", "-o", "json"};
  for (auto _ : state) {
    orvane::args::Command root = orvane::cli::build_root_command();
    auto parsed = orvane::args::parse(root, words, {orvane::args::ColorChoice::Never});
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_BuildAndParseTrajectory)->Unit(benchmark::kMicrosecond);

}  // namespace
