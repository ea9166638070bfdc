// The fish completion script: a helper function that finds the command path
// typed so far (descending on sub-command names, stepping over option
// values), and one `complete` line per option, sub-command and positional,
// each guarded by the path it belongs to.
#include <string_view>

#include "args/completion_model.h"

namespace orvane::args::detail {
namespace {

// A fish single-quoted word.
std::string sq(const std::string& text) {
  // Wraps text in fish single quotes, putting a backslash before each backslash and quote and
  // turning newlines into spaces so the word stays on its line; for example it's becomes 'it\'s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c == '\n' ? ' ' : c;
  }
  return out + "'";
}

// A bare fish word, special characters escaped.
std::string bare(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(" \t\n\\'\"$*?~#(){}[]<>&|;%^").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// The argument of -a: a list of candidates, each with its description.
std::string candidates(const std::vector<const PossibleValue*>& values) {
  // Each name is escaped as a bare word and followed, when it has help, by \t and its quoted help;
  // sq then quotes the whole list once more, doubling those backslashes so they reach complete -a
  // intact.
  std::string list;
  for (const PossibleValue* v : values) {
    if (!list.empty()) list += ' ';
    list += bare(v->name());
    if (!v->get_help().empty()) list += "\\t" + sq(v->get_help());
  }
  return sq(list);
}

std::string space_path(const std::string& bin, const std::vector<std::string>& path) {
  return join_path(bin, path, " ");
}

}  // namespace

std::string fish_script(const std::vector<CompletionLevel>& levels, const std::string& bin) {
  // Only '-' and '.' are replaced with '_' in the function names, so bin my-tool.x yields
  // __fish_my_tool_x_path.
  std::string fn_path = "__fish_" + bin + "_path";
  std::string fn_using = "__fish_" + bin + "_using";
  for (char& c : fn_path)
    if (c == '-' || c == '.') c = '_';
  for (char& c : fn_using)
    if (c == '-' || c == '.') c = '_';
  std::string s;
  s += "# The command path typed before the cursor, such as \"" + bin + " sub\".\n";
  s += "function " + fn_path + "\n";
  // Takes the words before the cursor and drops the first, the command itself; the walk starts
  // from the bin name.
  s += "    set -l tokens (commandline -opc)\n";
  s += "    set -e tokens[1]\n";
  s += "    set -l path " + sq(bin) + "\n";
  // skip counts words still to be stepped over as option values; a value-taking option sets it to
  // 1 so its value is not matched as a sub-command name.
  s += "    set -l skip 0\n";
  s += "    for w in $tokens\n";
  s += "        if test $skip -gt 0\n";
  s += "            set skip (math $skip - 1)\n";
  s += "            continue\n";
  s += "        end\n";
  // Only levels with sub-commands get a case, so once the path reaches a leaf the remaining words
  // leave it unchanged.
  s += "        switch $path\n";
  for (const CompletionLevel& level : levels) {
    if (level.subcommands.empty()) continue;
    s += "            case " + sq(space_path(bin, level.path)) + "\n";
    s += "                switch $w\n";
    for (const CompletionCommand& sub : level.subcommands) {
      s += "                    case " + sq(sub.name) + "\n";
      s += "                        set path \"$path \"" + sq(sub.name) + "\n";
    }
    // Options whose value is optional are left out, so the word after them is still matched as a
    // sub-command name.
    std::string value_options;
    for (const CompletionOption& o : level.options) {
      if (!o.takes_value || o.optional_value) continue;
      for (char c : o.shorts) {
        value_options += ' ';
        value_options += sq(std::string{'-', c});
      }
      for (const std::string& l : o.longs) {
        value_options += ' ';
        value_options += sq("--" + l);
      }
    }
    if (!value_options.empty()) {
      s += "                    case" + value_options + "\n";
      s += "                        set skip 1\n";
    }
    s += "                end\n";
  }
  s += "        end\n";
  s += "    end\n";
  s += "    echo $path\n";
  s += "end\n\n";
  s += "function " + fn_using + "\n";
  // "$argv" joins the arguments with spaces, so calling it with tool sub is true only when the
  // path is exactly tool sub.
  s += "    test (" + fn_path + ") = \"$argv\"\n";
  s += "end\n\n";
  // -f turns off file completion for the command as a whole; only the -F, -r -F and directory
  // forms below bring file names back.
  s += "complete -c " + bare(bin) + " -f\n";

  for (const CompletionLevel& level : levels) {
    const std::string cond = " -n " + sq(fn_using + " " + space_path(bin, level.path));
    for (const CompletionOption& o : level.options) {
      std::string line = "complete -c " + bare(bin) + cond;
      for (char c : o.shorts) line += " -s " + bare(std::string(1, c));
      for (const std::string& l : o.longs) line += " -l " + bare(l);
      if (!o.help.empty()) line += " -d " + sq(o.help);
      if (o.takes_value) {
        // -x asks for a value and forbids file names; values listed by the parser win over path
        // hints, and a value with neither gets -x alone, offering nothing.
        if (!o.values.empty()) {
          line += " -x -a " + candidates(o.values);
        } else if (o.files) {
          line += o.dirs ? " -x -a '(__fish_complete_directories)'" : " -r -F";
        } else {
          line += " -x";
        }
      }
      s += line + "\n";
    }
    for (const CompletionCommand& sub : level.subcommands) {
      s += "complete -c " + bare(bin) + cond + " -a " + sq(bare(sub.name));
      if (!sub.about.empty()) s += " -d " + sq(sub.about);
      s += "\n";
    }
    // Positionals are completed only at leaf levels; one with neither listed values nor a path
    // hint adds no line.
    if (level.subcommands.empty()) {
      for (const CompletionPositional& p : level.positionals) {
        if (!p.values.empty()) {
          s += "complete -c " + bare(bin) + cond + " -a " + candidates(p.values) + "\n";
        } else if (p.files) {
          s += "complete -c " + bare(bin) + cond + (p.dirs ? " -a '(__fish_complete_directories)'" : " -F") + "\n";
        }
      }
    }
  }
  // `help` offers the sub-commands of the level it follows.
  for (const CompletionLevel& level : levels) {
    // For a level with path tool the condition tests the path tool help; help has no level of its
    // own, so the path function stops there, and the help entry itself is not offered again.
    if (level.subcommands.empty()) continue;
    std::vector<std::string> help_path = level.path;
    help_path.push_back("help");
    const std::string cond = " -n " + sq(fn_using + " " + space_path(bin, help_path));
    for (const CompletionCommand& sub : level.subcommands) {
      if (sub.name == "help") continue;
      s += "complete -c " + bare(bin) + cond + " -a " + sq(bare(sub.name));
      if (!sub.about.empty()) s += " -d " + sq(sub.about);
      s += "\n";
    }
  }
  return s;
}

}  // namespace orvane::args::detail
