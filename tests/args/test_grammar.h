// A small grammar that uses every feature of the command-line library; the
// library's tests parse, render and complete against it.
#pragma once

#include <cmath>
#include <string>

#include "args/args.h"
#include "base/text_format.h"

namespace orvane::args::testing {

inline ValueParser bounded(double min, double max) {
  return ValueParser::custom([min, max](std::string_view raw) -> base::Result<Value, ValueError> {
    if (!is_valid_utf8(raw)) return base::Err(ValueError::invalid_utf8());
    std::optional<double> v = base::read_decimal(raw);
    if (!v) return base::Err(ValueError::validation("'" + std::string(raw) + "' is not a valid number"));
    if (!std::isfinite(*v) || *v < min || *v > max)
      return base::Err(ValueError::validation(base::format_number(*v) + " is not in range " +
                                              base::format_fixed(min, 6) + "..=" + base::format_fixed(max, 6)));
    return Value{*v};
  });
}

inline std::vector<PossibleValue> units_values() {
  return {PossibleValue("metric").help("Metric units"), PossibleValue("imperial").help("Imperial units")};
}

inline Command test_grammar() {
  Command shoot = Command("shoot").about("Fire one shot");
  shoot.group(ArgGroup("Shoot").members({"speed", "angle", "wind", "full", "plot", "twist", "segment", "cant", "format", "model", "deck", "count", "sweep", "start", "spread", "one", "many", "scale"}))
      .arg(Arg::option("speed").long_name("speed").short_name('s').help("Initial speed").parser(bounded(0, 6000)))
      .arg(Arg::option("angle").long_name("angle").short_name('a').help("Launch angle").parser(ValueParser::f64()).default_value("0.0"))
      .arg(Arg::option("wind").long_name("wind").help("Vertical wind").parser(bounded(-100, 100)).default_value("0").allow_hyphen_values())
      .arg(Arg::flag("full").long_name("full").help("Show all points"))
      .arg(Arg::option("plot").long_name("plot").help("Draw a chart").optional_value("dots")
               .possible_values({PossibleValue("dots").help("Dot canvas"), PossibleValue("stars").help("Star canvas")}))
      .arg(Arg::option("twist").long_name("twist").help("Right-hand twist").parser(ValueParser::boolean()).optional_value("true").default_value("true"))
      .arg(Arg::option("segment").long_name("segment").value_name("A:B").help("A segment (repeatable)").repeatable())
      .arg(Arg::option("cant").long_name("cant").value_name("DEGREES").alias("cant-angle").help("Cant").parser(ValueParser::f64()).default_value("0"))
      .arg(Arg::option("format").long_name("format").short_name('o').help("Output format").default_value("table")
               .possible_values({PossibleValue("json"), PossibleValue("csv"), PossibleValue("table")}))
      .arg(Arg::option("model").long_name("model").help("Shear model").default_value("power_law")
               .possible_values({PossibleValue("none"), PossibleValue("power_law").alias("power-law").alias("exponential")}))
      .arg(Arg::option("deck").long_name("deck").value_name("FILE").help("Drag deck").parser(ValueParser::path()))
      .arg(Arg::option("count").long_name("count").short_name('n').help("Runs").parser(ValueParser::u64()).default_value("1000"))
      .arg(Arg::flag("sweep").long_name("sweep").help("Sweep mode"))
      .arg(Arg::option("start").long_name("start").help("Sweep start").parser(ValueParser::f64()).default_value("200.0").requires_arg("sweep"))
      .arg(Arg::option("spread").long_name("spread").visible_alias("spr").help("Spread").parser(ValueParser::f64()).default_value("0.0"))
      .arg(Arg::option("one").long_name("one").help("One angle").parser(ValueParser::f64()).conflicts_with("many"))
      .arg(Arg::option("many").long_name("many").help("Several angles").conflicts_with("one"))
      .arg(Arg::option("scale").long_name("scale").help("Font scale").parser(ValueParser::f32()).default_value("1.0"));

  Command save = Command("save").about("Save a profile")
      .arg(Arg::positional("name").help("Profile name").required())
      .arg(Arg::option("mass").long_name("mass").short_name('m').help("Mass").parser(bounded(0.1, 2000)).required())
      .arg(Arg::option("tilt").long_name("tilt").help("Tilt").parser(ValueParser::f64()).allow_hyphen_values());
  Command import = Command("import").about("Import a profile")
      .arg(Arg::positional("file").value_name("FILE").help("Path to the file").parser(ValueParser::path()).required())
      .arg(Arg::flag("dry_run").long_name("dry-run").help("Do not save"));
  Command list = Command("list").about("List profiles");
  Command profile = Command("profile").about("Manage profiles").group(ArgGroup("Profile"));
  profile.subcommand(std::move(save)).subcommand(std::move(import)).subcommand(std::move(list))
      .subcommand_required().arg_required_else_help();

  Command measure = Command("measure").about("Measure with own units")
      .arg(Arg::option("units").long_name("units").help("Unit system").default_value("imperial").possible_values(units_values()))
      .arg(Arg::option("range").long_name("range").help("Range").parser(ValueParser::f64()).required());

  Command complete = Command("complete").about("Generate shell completions")
      .arg(Arg::positional("shell").value_name("SHELL").help("Shell to generate completions for").required()
               .possible_values({PossibleValue("bash"), PossibleValue("elvish"), PossibleValue("fish"),
                                 PossibleValue("powershell"), PossibleValue("zsh")}));

  return Command("tool").version("1.2.3").about("A test tool")
      .group(ArgGroup("Cli").member("units"))
      .arg(Arg::option("units").long_name("units").short_name('u').value_name("UNITS").help("Unit system for input/output")
               .default_value("imperial").possible_values(units_values()).global())
      .subcommand(Command("serve").about("Serve on stdio"))
      .subcommand(std::move(shoot))
      .subcommand(std::move(measure))
      .subcommand(std::move(profile))
      .subcommand(std::move(complete))
      .subcommand_required()
      .arg_required_else_help();
}

}  // namespace orvane::args::testing
