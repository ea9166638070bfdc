/*
 * Turns parse outcomes into text and exit statuses: Exit holds finished text with its stream and
 * status, and use_color settles colour. The argv overload of parse copies the arguments after the
 * program name into strings for the vector overload, and error_exit frames a message with
 * usage_line's text.
 */
#include "cli/args/parse.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace orvane::args {

// Flushes at once so the text is written before the caller exits with the returned status.
int Exit::emit() const {
  std::FILE* stream = to_stderr ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
  return status;
}

bool use_color(ColorChoice choice, bool to_stderr) {
  if (choice == ColorChoice::Always) return true;
  if (choice == ColorChoice::Never) return false;
  // Auto mode: a set, non-empty NO_COLOR turns colour off; otherwise colour is used only when the
  // chosen stream is a terminal.
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && no_color[0] != '\0') return false;
  return isatty(to_stderr ? STDERR_FILENO : STDOUT_FILENO) != 0;
}

Result<Matches, Exit> parse(const Command& root, int argc, const char* const* argv,
                            const ParseSettings& settings) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse(root, args, settings);
}

Result<Matches, Exit> parse(const Command&, const std::vector<std::string>&, const ParseSettings&) {
  return Err(Exit{ExitKind::Error, "error: not implemented yet\n", true, 2});
}

std::string help_text(const Command& root, const std::vector<std::string>&, bool, bool) {
  return root.get_about() + "\n";
}

std::string usage_line(const Command& root, const std::vector<std::string>&) { return root.get_bin_name(); }

Exit error_exit(const Command& root, std::string_view message, const std::vector<std::string>& path,
                const ParseSettings&) {
  std::string text = "error: " + std::string(message) + "\n\nUsage: " + usage_line(root, path) +
                     "\n\nFor more information, try '--help'.\n";
  return Exit{ExitKind::Error, text, true, 2};
}

}  // namespace orvane::args
