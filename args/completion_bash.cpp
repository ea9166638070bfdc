// The bash completion script: one function that finds the command path typed
// so far (descending on sub-command names, stepping over option values),
// then offers the values of the option before the cursor, the options of the
// level for a word that begins with '-', and otherwise its sub-commands or
// the values of its positionals.
#include <cctype>

#include "args/completion_model.h"

namespace orvane::args::detail {
namespace {

// A text inside double quotes.
std::string dq(const std::string& text) {
  // Escapes the four characters bash still treats specially inside double quotes, so a"b becomes
  // "a\"b".
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Any character that is not a letter or digit becomes '_', so "my-tool" gives "_my_tool".
std::string function_name(const std::string& bin) {
  std::string out = "_";
  for (char c : bin) out += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
  return out;
}

// Short spellings come first, space-separated: shorts {'u'} and longs {"units"} give "-u --units".
std::string option_words(const CompletionOption& o) {
  std::string out;
  for (char s : o.shorts) out += (out.empty() ? "-" : " -") + std::string(1, s);
  for (const std::string& l : o.longs) out += (out.empty() ? "--" : " --") + l;
  return out;
}

// "-u|--units" as a case pattern, each alternative quoted.
std::string option_pattern(const CompletionOption& o) {
  // Each spelling is quoted separately so that the '|' between them remains a case alternative.
  std::string out;
  for (char s : o.shorts) {
    if (!out.empty()) out += '|';
    out += dq(std::string{'-', s});
  }
  for (const std::string& l : o.longs) {
    if (!out.empty()) out += '|';
    out += dq("--" + l);
  }
  return out;
}

std::string value_words(const std::vector<const PossibleValue*>& values) {
  std::string out;
  for (const PossibleValue* v : values) out += (out.empty() ? "" : " ") + v->name();
  return out;
}

// compopt -o filenames makes bash treat the candidates as file names, and its error output is
// discarded where compopt is unavailable.
std::string compgen_files(bool dirs) {
  return std::string("compopt -o filenames 2>/dev/null; COMPREPLY=( $(compgen ") + (dirs ? "-d" : "-f") +
         " -- \"${cur}\") )";
}

}  // namespace

std::string bash_script(const std::vector<CompletionLevel>& levels, const std::string& bin) {
  const std::string fn = function_name(bin);
  std::string s;
  s += fn + "() {\n";
  s += "    local cur prev cword cmd i w helping=0\n";
  s += "    COMPREPLY=()\n";
  s += "    cword=${COMP_CWORD}\n";
  s += "    cur=\"${COMP_WORDS[cword]}\"\n";
  s += "    prev=\"\"\n";
  s += "    if (( cword > 0 )); then prev=\"${COMP_WORDS[cword-1]}\"; fi\n";
  s += "    # With '=' as a word break, \"--opt=va\" arrives as \"--opt\" \"=\" \"va\".\n";
  // A cur of "=" means the cursor sits just after the '=', so the value typed so far is empty. A
  // prev of "=" means the option is two words back.
  s += "    if [[ \"${cur}\" == \"=\" ]]; then\n";
  s += "        cur=\"\"\n";
  s += "    elif [[ \"${prev}\" == \"=\" ]] && (( cword > 1 )); then\n";
  s += "        prev=\"${COMP_WORDS[cword-2]}\"\n";
  s += "    fi\n\n";
  // cmd holds the path reached so far as the binary name followed by sub-command names joined with
  // "__", for example "tool__run". The loop walks every word before the cursor.
  s += "    cmd=" + dq(bin) + "\n";
  s += "    i=1\n";
  s += "    while (( i < cword )); do\n";
  s += "        w=\"${COMP_WORDS[i]}\"\n";
  s += "        case \"${cmd}\" in\n";
  for (const CompletionLevel& level : levels) {
    // The key is built the same way as the cmd values assigned below, so each branch matches
    // exactly one level.
    const std::string key = join_path(bin, level.path, "__");
    s += "            " + dq(key) + ")\n";
    s += "                case \"${w}\" in\n";
    for (const CompletionCommand& sub : level.subcommands) {
      // Typing help sets the flag without changing cmd, so later words such as "run" in "tool help
      // run" still descend.
      if (sub.name == "help") {
        s += "                    help) helping=1 ;;\n";
      } else {
        s += "                    " + dq(sub.name) + ") cmd=" + dq(key + "__" + sub.name) + " ;;\n";
      }
    }
    for (const CompletionOption& o : level.options) {
      // Switches and optional-value options get no branch, so the word after them is examined as
      // usual. A required-value option skips its value word, or two words when the value arrives
      // as "=" followed by the value.
      if (!o.takes_value || o.optional_value) continue;
      s += "                    " + option_pattern(o) +
           ") if [[ \"${COMP_WORDS[i+1]}\" == \"=\" ]]; then (( i += 2 )); else (( i += 1 )); fi ;;\n";
    }
    s += "                esac\n";
    s += "                ;;\n";
  }
  s += "        esac\n";
  s += "        (( i += 1 ))\n";
  s += "    done\n\n";

  // After `help`, only sub-command names of the level reached.
  s += "    if (( helping )); then\n";
  s += "        case \"${cmd}\" in\n";
  for (const CompletionLevel& level : levels) {
    // A level without sub-commands gets no branch here, so completing after help offers nothing
    // there.
    if (level.subcommands.empty()) continue;
    std::string names;
    for (const CompletionCommand& sub : level.subcommands)
      if (sub.name != "help") names += (names.empty() ? "" : " ") + sub.name;
    s += "            " + dq(join_path(bin, level.path, "__")) + ") COMPREPLY=( $(compgen -W " + dq(names) +
         " -- \"${cur}\") ) ;;\n";
  }
  s += "        esac\n";
  s += "        return 0\n";
  s += "    fi\n\n";

  s += "    case \"${cmd}\" in\n";
  for (const CompletionLevel& level : levels) {
    s += "        " + dq(join_path(bin, level.path, "__")) + ")\n";
    // Values of the option before the cursor.
    s += "            case \"${prev}\" in\n";
    for (const CompletionOption& o : level.options) {
      // Only value-taking options can own the word at the cursor. Possible values take precedence
      // over file completion, and an option with neither gets an empty reply so that option names
      // are not offered as its value.
      if (!o.takes_value) continue;
      std::string action;
      if (!o.values.empty()) {
        action = "COMPREPLY=( $(compgen -W " + dq(value_words(o.values)) + " -- \"${cur}\") )";
      } else if (o.files) {
        action = compgen_files(o.dirs);
      } else {
        action = "COMPREPLY=()";
      }
      if (o.optional_value) {
        // The value may be left out: a word that begins with '-' is the next option.
        s += "                " + option_pattern(o) + ") if [[ \"${cur}\" != -* ]]; then " + action +
             "; return 0; fi ;;\n";
      } else {
        s += "                " + option_pattern(o) + ") " + action + "; return 0 ;;\n";
      }
    }
    s += "            esac\n";
    std::string opts;
    for (const CompletionOption& o : level.options) {
      if (!opts.empty()) opts += ' ';
      opts += option_words(o);
    }
    s += "            if [[ \"${cur}\" == -* ]]; then\n";
    s += "                COMPREPLY=( $(compgen -W " + dq(opts) + " -- \"${cur}\") )\n";
    s += "                return 0\n";
    s += "            fi\n";
    // A level with sub-commands offers only their names, never the values of its positionals.
    if (!level.subcommands.empty()) {
      std::string names;
      for (const CompletionCommand& sub : level.subcommands) names += (names.empty() ? "" : " ") + sub.name;
      s += "            COMPREPLY=( $(compgen -W " + dq(names) + " -- \"${cur}\") )\n";
    } else if (!level.positionals.empty()) {
      std::vector<const PossibleValue*> values;
      bool files = false;
      bool dirs = true;
      // The positionals are pooled. Files are offered if any positional takes files, and
      // directories only if every file-taking positional takes directories: one directory
      // positional plus one file positional gives compgen -f.
      for (const CompletionPositional& p : level.positionals) {
        values.insert(values.end(), p.values.begin(), p.values.end());
        files = files || p.files;
        dirs = dirs && (p.dirs || !p.files);
      }
      if (!values.empty()) {
        s += "            COMPREPLY=( $(compgen -W " + dq(value_words(values)) + " -- \"${cur}\") )\n";
      } else if (files) {
        s += "            " + compgen_files(dirs) + "\n";
      }
    }
    s += "            ;;\n";
  }
  s += "    esac\n";
  s += "    return 0\n";
  s += "}\n\n";
  // The version check gates -o nosort, which keeps candidates in declaration order. Older bash
  // versions get a plain registration.
  s += "if [[ \"${BASH_VERSINFO[0]}\" -gt 4 || ( \"${BASH_VERSINFO[0]}\" -eq 4 && \"${BASH_VERSINFO[1]}\" -ge 4 ) ]]; then\n";
  s += "    complete -F " + fn + " -o nosort " + bin + "\n";
  s += "else\n";
  s += "    complete -F " + fn + " " + bin + "\n";
  s += "fi\n";
  return s;
}

}  // namespace orvane::args::detail
