// The work every run of orvane does before any command: building the grammar
// and parsing the command line (measured here for `orvane --version` and a
// full trajectory line, including the binding into the records).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "args/parse.h"
#include "cli/binding.h"
#include "cli/grammar.h"

namespace {

void BuildGrammar(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvane::cli::build_root_command());
  }
}
BENCHMARK(BuildGrammar);

void VersionLine(benchmark::State& state) {
  const std::vector<std::string> words = {"--version"};
  for (auto _ : state) {
    const orvane::args::Command root = orvane::cli::build_root_command();
    auto parsed = orvane::args::parse(root, words);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(VersionLine);

void TrajectoryLineBound(benchmark::State& state) {
  const std::vector<std::string> words = {"-u", "metric", "trajectory", "-v", "823", "-b", "0.475", "-m", "11.3",
                                          "-d", "7.82", "--auto-zero", "100", "--wind-segment", "3:90:300",
                                          "--plot", "--humidity", "40", "--output", "json"};
  for (auto _ : state) {
    const orvane::args::Command root = orvane::cli::build_root_command();
    auto parsed = orvane::args::parse(root, words);
    if (!parsed) {
      state.SkipWithError("the line did not parse");
      break;
    }
    auto cli = orvane::cli::cli_from_matches(*parsed);
    benchmark::DoNotOptimize(cli);
  }
}
BENCHMARK(TrajectoryLineBound);

}  // namespace
