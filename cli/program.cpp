#include "cli/program.h"

#include "cli/profile_commands.h"

#include <cstdio>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "cli/mcp_command.h"
#include "cli/solve_json_command.h"


namespace orvane::cli {
namespace {

// One row of the dispatch table: the command's name and its handler, or
// nullptr while the command is not built into this program.
template <class Record>
struct Route {
  std::string_view command;
  CommandHandler<Record> handler;
};

// The dispatch table, one row per command in declaration order. A command's
// handler is wired here when it is built.
const std::tuple kRoutes{
    Route<SolveJson>{"solve-json", run_solve_json},
    Route<Mcp>{"mcp", run_mcp},
    Route<Trajectory>{"trajectory", nullptr},
    Route<MonteCarlo>{"monte-carlo", nullptr},
    Route<Zero>{"zero", nullptr},
    Route<EstimateBC>{"estimate-bc", nullptr},
    Route<GenerateBCSegments>{"generate-bc-segments", nullptr},
    Route<TrueVelocity>{"true-velocity", nullptr},
    Route<Mpbr>{"mpbr", nullptr},
    Route<ComeUps>{"come-ups", nullptr},
    Route<Lead>{"lead", nullptr},
    Route<WindCard>{"wind-card", nullptr},
    Route<Stability>{"stability", nullptr},
    Route<RangeTable>{"range-table", nullptr},
    Route<Profile>{"profile", run_profile},
    Route<Completions>{"completions", nullptr},
};

static_assert(std::tuple_size_v<decltype(kRoutes)> == std::variant_size_v<Commands>,
              "every command needs a row in the dispatch table");

int report_not_available(std::string_view command) {
  std::fprintf(stderr, "Error: the '%.*s' command is not available yet in this build\n",
               static_cast<int>(command.size()), command.data());
  return 1;
}

}  // namespace

CommandOutcome dispatch(Cli&& cli) {
  const UnitSystem units = cli.units;
  return std::visit(
      [units](auto&& record) -> CommandOutcome {
        using Record = std::decay_t<decltype(record)>;
        const Route<Record>& route = std::get<Route<Record>>(kRoutes);
        if (route.handler == nullptr) return report_not_available(route.command);
        return route.handler(std::move(record), units);
      },
      std::move(cli.subcommand));
}

int report_top_level_error(const ProgramError& error) {
  std::fprintf(stderr, "Error: %s\n", error.debug_form().c_str());
  return 1;
}

}  // namespace orvane::cli
