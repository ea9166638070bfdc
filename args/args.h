// A small declarative command-line library: the grammar is data (a tree of
// commands with ordered argument declarations), and the same data drives
// parsing, help and usage, error reports, and shell-completion scripts.
//
//   using namespace orvane::args;
//   Command root = Command("tool").version("1.0").about("Does things")
//       .arg(Arg::option("units").long_name("units").short_name('u').global()
//                .help("Unit system").default_value("imperial")
//                .possible_values({PossibleValue("metric"), PossibleValue("imperial")}))
//       .subcommand(Command("run").about("Run it")
//           .arg(Arg::option("speed").long_name("speed").short_name('s')
//                    .parser(ValueParser::f64()).required().help("Speed"))
//           .arg(Arg::flag("full").long_name("full").help("Show all")))
//       .subcommand_required().arg_required_else_help();
//
//   auto parsed = parse(root, argc, argv);
//   if (!parsed) return parsed.error().emit();  // help, version or error
//   const Matches& m = *parsed;
//   Choice units = **m.get_one<Choice>("units");       // from the default
//   const Matches* run = m.subcommand();               // name: m.subcommand_name()
//   double speed = **run->get_one<double>("speed");
//   bool typed = run->is_present("full");              // value source
//
//   std::string script = generate_completions(Shell::Bash, root, "tool");
#pragma once

#include "args/command.h"
#include "args/completions.h"
#include "args/matches.h"
#include "args/parse.h"
#include "args/value.h"
