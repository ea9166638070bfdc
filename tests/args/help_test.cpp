/*
 * Tests the help and usage texts that `help_text` and `usage_line` render from the shared test
 * grammar. It compares whole outputs for the root's short help and the profile command's long
 * help. For larger commands it looks for fragments: entry layout, hidden names, declaration order,
 * usage lines and colour escapes.
 */
#include <gtest/gtest.h>

#include "test_grammar.h"

namespace orvane::args {
namespace {

using testing::test_grammar;

// The short form keeps each entry on one line, with descriptions aligned in one column per
// section. `--version` is listed only at the root.
TEST(Help, RootShortForm) {
  EXPECT_EQ(help_text(test_grammar()),
            "A test tool\n"
            "\n"
            "Usage: tool [OPTIONS] <COMMAND>\n"
            "\n"
            "Commands:\n"
            "  serve     Serve on stdio\n"
            "  shoot     Fire one shot\n"
            "  measure   Measure with own units\n"
            "  profile   Manage profiles\n"
            "  complete  Generate shell completions\n"
            "  help      Print this message or the help of the given subcommand(s)\n"
            "\n"
            "Options:\n"
            "  -u, --units <UNITS>  Unit system for input/output [default: imperial] [possible values: metric, "
            "imperial]\n"
            "  -h, --help           Print help\n"
            "  -V, --version        Print version\n");
}

// Passing true for the third argument selects the long form. Each option's help goes on the line
// below its name, indented ten spaces, and every possible value is listed with its own help.
TEST(Help, LongFormShowsTheHelpOfPossibleValues) {
  EXPECT_EQ(help_text(test_grammar(), {"profile"}, true),
            "Manage profiles\n"
            "\n"
            "Usage: tool profile [OPTIONS] <COMMAND>\n"
            "\n"
            "Commands:\n"
            "  save    Save a profile\n"
            "  import  Import a profile\n"
            "  list    List profiles\n"
            "  help    Print this message or the help of the given subcommand(s)\n"
            "\n"
            "Options:\n"
            "  -u, --units <UNITS>\n"
            "          Unit system for input/output [default: imperial]\n"
            "\n"
            "          Possible values:\n"
            "          - metric:   Metric units\n"
            "          - imperial: Imperial units\n"
            "\n"
            "  -h, --help\n"
            "          Print help\n");
}

// Only fragments are checked, since the full text of `shoot` is long. The inherited `--units` must
// still appear under the command.
TEST(Help, EntriesOfACommand) {
  const std::string help = help_text(test_grammar(), {"shoot"});
  const char* present[] = {
      "Fire one shot\n\nUsage: tool shoot [OPTIONS]\n",
      "  -s, --speed <SPEED>     Initial speed\n",
      "      --wind <WIND>       Vertical wind [default: 0]\n",
      "      --plot [<PLOT>]     Draw a chart [possible values: dots, stars]\n",
      "      --segment <A:B>...  A segment (repeatable)\n",
      "      --cant <DEGREES>    Cant [default: 0]\n",
      "[default: power_law] [possible values: none, power_law]\n",
      "Spread [default: 0.0] [aliases: --spr]\n",
      "  -u, --units <UNITS>",  // the inherited global option
  };
  // The help is printed with each missing fragment to show where the layout differs.
  for (const char* text : present) EXPECT_NE(help.find(text), std::string::npos) << text << "\n" << help;
  // Hidden aliases of options and values are never shown, nor is --version
  // below the root.
  for (const char* text : {"cant-angle", "exponential", "power-law", "--version"})
    EXPECT_EQ(help.find(text), std::string::npos) << text;
  // Declaration order.
  EXPECT_LT(help.find("--speed"), help.find("--angle"));
  // The inherited global option comes after the command's own options, so it follows `--scale`,
  // which is declared last in `shoot`.
  EXPECT_LT(help.find("--scale"), help.find("--units"));
}

TEST(Help, PositionalsAndRequiredOptionsInUsage) {
  const Command root = test_grammar();
  // Required options and positionals follow `[OPTIONS]`, options before positionals, so `--mass
  // <MASS>` precedes `<NAME>`.
  EXPECT_EQ(usage_line(root, {"profile", "save"}), "tool profile save [OPTIONS] --mass <MASS> <NAME>");
  EXPECT_EQ(usage_line(root, {"complete"}), "tool complete [OPTIONS] <SHELL>");
  EXPECT_EQ(usage_line(root, {"measure"}), "tool measure [OPTIONS] --range <RANGE>");
  const std::string help = help_text(root, {"complete"});
  EXPECT_NE(help.find("Arguments:\n  <SHELL>  Shell to generate completions for [possible values: bash, elvish, fish, "
                      "powershell, zsh]\n"),
            std::string::npos)
      << help;
}

// A 120-character help does not fit beside this long name and value, so it goes on the next line
// with the ten-space indent, even in the short form.
TEST(Help, LongEntriesGoBelowTheirNames) {
  const std::string long_help(120, 'x');
  Command root = Command("t").about("About").arg(
      Arg::option("a_rather_long_option_name").long_name("a-rather-long-option-name").value_name("A_LONG_VALUE_NAME").help(long_help));
  const std::string help = help_text(root);
  EXPECT_NE(help.find("      --a-rather-long-option-name <A_LONG_VALUE_NAME>\n          " + long_help + "\n"),
            std::string::npos)
      << help;
}

// The fourth argument turns colour on; the `Usage:` heading is then wrapped in bold and underline
// codes and a reset.
TEST(Help, ColourOnlyWhenAsked) {
  EXPECT_EQ(help_text(test_grammar(), {}, false, false).find('\x1b'), std::string::npos);
  EXPECT_NE(help_text(test_grammar(), {}, false, true).find("\x1b[1m\x1b[4mUsage:\x1b[0m"), std::string::npos);
}

}  // namespace
}  // namespace orvane::args
