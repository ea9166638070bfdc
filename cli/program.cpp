#include "cli/program.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "args/command.h"
#include "args/matches.h"
#include "args/parse.h"
#include "base/std_streams.h"
#include "cli/binding.h"
#include "cli/completions_command.h"
#include "cli/grammar.h"
#include "commands/come_ups.h"
#include "commands/estimate_bc.h"
#include "commands/generate_bc_segments.h"
#include "commands/lead.h"
#include "commands/machine_interfaces.h"
#include "commands/monte_carlo.h"
#include "commands/mpbr.h"
#include "commands/profile/profile_commands.h"
#include "commands/range_table.h"
#include "commands/stability.h"
#include "commands/trajectory/trajectory_command.h"
#include "commands/true_velocity.h"
#include "commands/wind_card.h"
#include "commands/zero.h"

namespace orvane::cli {
namespace {

// The dispatch table: the handler of each command record, one row per
// command in declaration order.
const std::tuple kRoutes{
    commands::CommandHandler<commands::SolveJson>{commands::run_solve_json},
    commands::CommandHandler<commands::Mcp>{commands::run_mcp},
    commands::CommandHandler<commands::Trajectory>{commands::run_trajectory_command},
    commands::CommandHandler<commands::MonteCarlo>{commands::run_monte_carlo},
    commands::CommandHandler<commands::Zero>{commands::run_zero},
    commands::CommandHandler<commands::EstimateBC>{commands::run_estimate_bc},
    commands::CommandHandler<commands::GenerateBCSegments>{commands::run_generate_bc_segments},
    commands::CommandHandler<commands::TrueVelocity>{commands::run_true_velocity},
    commands::CommandHandler<commands::Mpbr>{commands::run_mpbr},
    commands::CommandHandler<commands::ComeUps>{commands::run_come_ups},
    commands::CommandHandler<commands::Lead>{commands::run_lead},
    commands::CommandHandler<commands::WindCard>{commands::run_wind_card},
    commands::CommandHandler<commands::Stability>{commands::run_stability},
    commands::CommandHandler<commands::RangeTable>{commands::run_range_table},
    commands::CommandHandler<commands::Profile>{commands::run_profile},
    commands::CommandHandler<commands::Completions>{run_completions},
};

static_assert(std::tuple_size_v<decltype(kRoutes)> == std::variant_size_v<commands::Commands>,
              "every command needs a row in the dispatch table");


// Parses and binds the command line. On a usage error, help or version the
// parser's text is printed and the status to end with is returned instead.
// The grammar tree lives only for the parse (and again to word an error).
std::variant<commands::Cli, int> parse_and_bind(int argc, const char* const* argv) {
  std::optional<args::Matches> matches;
  {
    const args::Command root = build_root_command();
    auto parsed = args::parse(root, argc, argv);
    if (!parsed) return parsed.error().emit();
    matches.emplace(std::move(*parsed));
  }
  auto cli = cli_from_matches(*matches);
  if (!cli) {
    const BindError& error = cli.error();
    if (error.kind == BindError::Kind::TypeMismatch) {
      // The grammar and the records disagree: a defect, not a usage error.
      base::standard_error() << error.message << '\n';
      return 1;
    }
    return args::error_exit(build_root_command(), error.message).emit();
  }
  return std::move(*cli);
}

}  // namespace

int run_program(int argc, const char* const* argv) {
  std::variant<commands::Cli, int> bound = parse_and_bind(argc, argv);
  const bool parser_answered = std::holds_alternative<int>(bound);
  int status = 0;
  if (parser_answered) {
    status = std::get<int>(bound);
  } else {
    commands::CommandOutcome outcome = dispatch(std::get<commands::Cli>(std::move(bound)));
    if (!outcome) return report_top_level_error(outcome.error());
    status = outcome->status;
    // A declined output is refused after everything the command printed.
    if (!outcome->refusal.empty()) base::standard_error() << outcome->refusal;
  }
  // Standard output is flushed before the program ends, so that a failed
  // write (a full disk, a closed pipe) of the help, the version or a
  // command's results is reported instead of passing for success. Help and
  // version read by a reader that has stopped (`orvane --help | head -1`)
  // are not a failure of the program: nothing was lost that was asked for.
  if (status == 0) {
    if (std::optional<base::StandardOutputFailure> failure = base::finish_standard_output()) {
      if (parser_answered && failure->reader_gone) return status;
      return report_top_level_error(commands::ProgramError(failure->message));
    }
  }
  return status;
}

commands::CommandOutcome dispatch(commands::Cli&& cli) {
  const base::UnitSystem units = cli.units;
  return std::visit(
      [units](auto&& record) -> commands::CommandOutcome {
        using Record = std::decay_t<decltype(record)>;
        const commands::CommandHandler<Record> handler = std::get<commands::CommandHandler<Record>>(kRoutes);
        return handler(std::move(record), units);
      },
      std::move(cli.subcommand));
}

int report_top_level_error(const commands::ProgramError& error) {
  // Like every line the command writes: after standard output is flushed,
  // so that the stop comes after everything the command printed. Written in
  // pieces, building nothing, so that it still gets out when memory or
  // standard output has failed.
  base::standard_error() << error.prefix() << error.text() << '\n';
  return 1;
}

}  // namespace orvane::cli
