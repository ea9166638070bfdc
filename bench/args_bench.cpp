// Cost of building a command tree of about 400 arguments and parsing a
// command line against it, as every run of a program does before anything
// else.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "args/args.h"

namespace {

using namespace orvane::args;

// Builds 1 + 16 × 25 = 401 arguments: one global "units" option restricted to two possible values,
// then 16 subcommands of 25 f64 options each, all defaulting to "0.0".
Command large_tree() {
  Command root = Command("tool").version("1.0").about("A large tool");
  root.arg(Arg::option("units").long_name("units").short_name('u').global().default_value("imperial").help("Units")
               .possible_values({PossibleValue("metric").help("Metric"), PossibleValue("imperial").help("Imperial")}));
  // Subcommands are named command-0 to command-15, so the parse benchmark's "command-15" selects
  // the last one added.
  for (int c = 0; c < 16; ++c) {
    Command sub("command-" + std::to_string(c));
    sub.about("A command of the large tool");
    for (int a = 0; a < 25; ++a) {
      const std::string id = "option_" + std::to_string(a);
      sub.arg(Arg::option(id).long_name("option-" + std::to_string(a)).parser(ValueParser::f64()).default_value("0.0")
                  .help("An option with a help text of ordinary length, as the real tables have"));
    }
    root.subcommand(std::move(sub));
  }
  return root.subcommand_required().arg_required_else_help();
}

void BuildTree(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(large_tree());
}
BENCHMARK(BuildTree);

void BuildAndAskForTheVersion(benchmark::State& state) {
  const std::vector<std::string> words{"--version"};
  for (auto _ : state) {
    // The tree is rebuilt in every iteration, so this time includes the whole build; subtracting
    // BuildTree leaves the cost of the parse alone.
    Command root = large_tree();
    benchmark::DoNotOptimize(parse(root, words, {ColorChoice::Never}));
  }
}
BENCHMARK(BuildAndAskForTheVersion);

void BuildAndParseACommand(benchmark::State& state) {
  // A global option given before the subcommand, a separate value word, and the --name=value form
  // with a value starting with a dash.
  const std::vector<std::string> words{"-u", "metric", "command-15", "--option-3", "12.5", "--option-24=-1"};
  for (auto _ : state) {
    Command root = large_tree();
    benchmark::DoNotOptimize(parse(root, words, {ColorChoice::Never}));
  }
}
BENCHMARK(BuildAndParseACommand);

}  // namespace
