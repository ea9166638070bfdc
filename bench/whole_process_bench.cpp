// Whole-process wall time of the built program as a user starts it: spawn,
// run, wait. `/bin/true` and a static program that does nothing are measured
// beside it as the floor of starting any process on this machine.
//
//   build/whole_process_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bc_bench_tables.h"

extern char** environ;

namespace {

// Runs `argv` with standard input from `stdin_path` (or /dev/null) and
// standard output and error discarded; false when it cannot start or fails.
bool run_once(const std::vector<std::string>& argv, const std::string& stdin_path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.empty() ? "/dev/null" : stdin_path.c_str(),
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void measure(benchmark::State& state, const std::vector<std::string>& argv,
             const std::string& stdin_path = "") {
  for (auto _ : state) {
    if (!run_once(argv, stdin_path)) {
      state.SkipWithError("the program did not run successfully");
      break;
    }
  }
}

const std::string kProgram = ORVANE_BINARY;

void TrueProgram(benchmark::State& state) { measure(state, {"/bin/true"}); }
BENCHMARK(TrueProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

void Version(benchmark::State& state) { measure(state, {kProgram, "--version"}); }
BENCHMARK(Version)->Unit(benchmark::kMillisecond)->UseRealTime();

// The README's example: a 175 gr .308 at 2700 ft/s, zeroed at 100 yd.
void TrajectoryReadmeExample(benchmark::State& state) {
  measure(state, {kProgram, "trajectory", "-v", "2700", "-b", "0.475", "-m", "175", "-d", "0.308",
                  "--auto-zero", "100"});
}
BENCHMARK(TrajectoryReadmeExample)->Unit(benchmark::kMillisecond)->UseRealTime();

// A full solve-json request: 1000 m with 10 m observations.
void SolveJsonFullRequest(benchmark::State& state) {
  measure(state, {kProgram, "solve-json"},
          std::string(ORVANE_SOURCE_DIR) + "/tests/e2e/fixtures/solve_json/full_request.json");
}
BENCHMARK(SolveJsonFullRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

// estimate-bc over four dope-card drops for G1 and G7, without and with a
// zero range.
void EstimateBcFourDropsBothModels(benchmark::State& state) {
  measure(state, {kProgram, "estimate-bc", "-v", "2700", "-m", "175", "-d", "0.308", "--data",
                  "100,0;300,14;500,55;600,95", "--drag-model", "both"});
}
BENCHMARK(EstimateBcFourDropsBothModels)->Unit(benchmark::kMillisecond)->UseRealTime();

void EstimateBcFourDropsBothModelsZeroed(benchmark::State& state) {
  measure(state, {kProgram, "estimate-bc", "-v", "2700", "-m", "175", "-d", "0.308", "--data",
                  "100,0;300,14;500,55;600,95", "--drag-model", "both", "--zero-range", "100"});
}
BENCHMARK(EstimateBcFourDropsBothModelsZeroed)->Unit(benchmark::kMillisecond)->UseRealTime();

void Zero100Yards(benchmark::State& state) {
  measure(state, {kProgram, "zero", "-v", "2700", "-b", "0.475", "-m", "175", "-d", "0.308",
                  "--target-distance", "100"});
}
BENCHMARK(Zero100Yards)->Unit(benchmark::kMillisecond)->UseRealTime();

void GenerateBcSegments(benchmark::State& state) {
  measure(state, {kProgram, "generate-bc-segments", "-b", "0.475", "-m", "175", "-d", "0.308",
                  "--model", "SMK"});
}
BENCHMARK(GenerateBcSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

// Single-observation truing computed locally: a 175 gr .308 G7 dropping 5 MIL at 600 yd.
void TrueVelocityOffline(benchmark::State& state) {
  measure(state, {kProgram, "true-velocity", "--measured-drop", "5", "--range", "600", "-b",
                  "0.243", "--drag-model", "g7", "-m", "175", "-d", "0.308", "--offline"});
}
BENCHMARK(TrueVelocityOffline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same load fitted to three observations (300, 600, 900 yd) from a wrong BC.
void TrueVelocityThreeObservations(benchmark::State& state) {
  measure(state, {kProgram, "true-velocity", "--measured-drop", "5", "--range", "600",
                  "--observed", "300:1.5", "--observed", "900:9.5", "-b", "0.3", "--drag-model",
                  "g7", "-m", "175", "-d", "0.308"});
}
BENCHMARK(TrueVelocityThreeObservations)->Unit(benchmark::kMillisecond)->UseRealTime();

// The field tables for a 175 gr .308 G7 load at 2600 ft/s, each with its
// defaults: MPBR for an 8 in vital zone, come-ups and the range table from
// 100 to 1200 yd every 50, the wind card at four speeds, 100 to 1000 yd,
// the lead table for a 10 mph crossing target, 100 to 600 yd.
const std::vector<std::string> kFieldRifle = {"-v", "2600", "-b", "0.243", "--drag-model", "g7",
                                              "-m", "175", "-d", "0.308"};

std::vector<std::string> field_table(const std::string& command, std::vector<std::string> extra) {
  std::vector<std::string> argv = {kProgram, command};
  argv.insert(argv.end(), kFieldRifle.begin(), kFieldRifle.end());
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

void Mpbr(benchmark::State& state) { measure(state, field_table("mpbr", {})); }
BENCHMARK(Mpbr)->Unit(benchmark::kMillisecond)->UseRealTime();

void ComeUps(benchmark::State& state) {
  measure(state, field_table("come-ups", {"--zero-distance", "100"}));
}
BENCHMARK(ComeUps)->Unit(benchmark::kMillisecond)->UseRealTime();

void RangeTable(benchmark::State& state) {
  measure(state, field_table("range-table", {"--zero-distance", "100"}));
}
BENCHMARK(RangeTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void WindCard(benchmark::State& state) {
  measure(state, field_table("wind-card", {"--zero-distance", "100"}));
}
BENCHMARK(WindCard)->Unit(benchmark::kMillisecond)->UseRealTime();

void Lead(benchmark::State& state) { measure(state, field_table("lead", {"--target-speed", "10"})); }
BENCHMARK(Lead)->Unit(benchmark::kMillisecond)->UseRealTime();

void Stability(benchmark::State& state) {
  measure(state, {kProgram, "stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "10"});
}
BENCHMARK(Stability)->Unit(benchmark::kMillisecond)->UseRealTime();

// Monte Carlo dispersion of a 168 gr .308: 1000 runs, and the default
// --wez sweep (nine ranges of 1000 runs), on every hardware thread.
void MonteCarlo1000Runs(benchmark::State& state) {
  measure(state, {kProgram, "monte-carlo", "-v", "2700", "-b", "0.5", "-m", "168", "-d", "0.308", "-n", "1000"});
}
BENCHMARK(MonteCarlo1000Runs)->Unit(benchmark::kMillisecond)->UseRealTime();

void MonteCarloDefaultWezSweep(benchmark::State& state) {
  measure(state, {kProgram, "monte-carlo", "-v", "2700", "-b", "0.5", "-m", "168", "-d", "0.308", "--wez",
                  "--target-size", "18x30"});
}
BENCHMARK(MonteCarloDefaultWezSweep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The README's example with a 1 MB BC5D table from a directory: the table
// is read and checked once and gives 25 segments.
void TrajectoryBc5dTable(benchmark::State& state, const std::filesystem::path& dir) {
  measure(state, {kProgram, "trajectory", "-v", "2700", "-b", "0.475", "-m", "175", "-d", "0.308",
                  "--auto-zero", "100", "--bc-table-dir", dir.string()});
}
void TrajectoryBc5dTableLoads(benchmark::State& state) {
  TrajectoryBc5dTable(state, orvane::bench::bench_tables().good_dir);
}
BENCHMARK(TrajectoryBc5dTableLoads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a table that fails its checksum: every lookup tries it again.
void TrajectoryBc5dTableFailsChecksum(benchmark::State& state) {
  TrajectoryBc5dTable(state, orvane::bench::bench_tables().corrupt_dir);
}
BENCHMARK(TrajectoryBc5dTableFailsChecksum)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
