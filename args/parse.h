// Parsing a command line against a command tree, and the texts the parser
// prints instead of returning matches.
//
// parse() returns the Matches, or an Exit: the text to print, the stream and
// the status. The caller prints it (Exit::emit) and ends the process.
//   help (-h/--help, `help ...`)        -> standard output, status 0
//   version (-V/--version)              -> standard output, status 0
//   nothing after a command that has arg_required_else_help
//                                       -> its help on standard error, status 2
//   every usage error                   -> "error: ..." on standard error, status 2
// Error texts end with "For more information, try '--help'."; a near name
// is suggested with "tip:". Colour is used only when the target stream is a
// terminal and the environment does not ask for plain output
// (ColorChoice::Auto).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "args/command.h"
#include "args/matches.h"
#include "base/result.h"

namespace orvane::args {

enum class ColorChoice { Auto, Always, Never };

struct ParseSettings {
  ColorChoice color = ColorChoice::Auto;
};

enum class ExitKind { Help, Version, HelpOnError, Error };

// A run of bytes of a text.
struct TextSpan {
  std::size_t offset = 0;
  std::size_t length = 0;
};

struct Exit {
  ExitKind kind = ExitKind::Error;
  std::string text;
  bool to_stderr = true;
  int status = 2;
  // Where `text` holds the parser's own colour sequences, in order.
  std::vector<TextSpan> colour_sequences;

  // Writes the text to its stream and returns the status. The colour
  // sequences go out as they stand; the rest, which may quote the command
  // line, passes the terminal filter of the program's streams
  // (base/std_streams.h).
  int emit() const;
};

// Parses the words after the program name.
base::Result<Matches, Exit> parse(const Command& root, const std::vector<std::string>& args,
                            const ParseSettings& settings = {});
// Parses argv; argv[0] (the program path) is skipped.
base::Result<Matches, Exit> parse(const Command& root, int argc, const char* const* argv,
                            const ParseSettings& settings = {});

// The help of the command at `path` below the root ({} for the root itself).
// `long_form`: the --help variant (long about and long help texts).
std::string help_text(const Command& root, const std::vector<std::string>& path = {},
                      bool long_form = false, bool color = false);
// "Usage: ..." line (without the "Usage: " prefix) of the command at `path`.
std::string usage_line(const Command& root, const std::vector<std::string>& path = {});

// A usage error of the caller's own (for example a failed extraction of the
// parse result), rendered like the parser's: "error: MESSAGE", the usage of
// the command at `path`, and the closing hint; standard error, status 2.
Exit error_exit(const Command& root, std::string_view message,
                const std::vector<std::string>& path = {}, const ParseSettings& settings = {});

// Whether the environment asks for plain output: NO_COLOR set and not
// empty, or TERM=dumb (a terminal that understands no escape sequences).
bool plain_output_requested();

// Whether colour applies to standard output / standard error.
bool use_color(ColorChoice choice, bool to_stderr);

}  // namespace orvane::args
