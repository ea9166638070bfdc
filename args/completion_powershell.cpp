// The PowerShell completion script: a native argument completer that finds
// the command path (descending on sub-command names), offers the values of
// the option before the cursor, and otherwise the options and sub-commands
// of the level. An empty answer lets PowerShell complete file names.
#include "args/completion_model.h"

namespace orvane::args::detail {
namespace {

// A PowerShell single-quoted string; every kind of single quote is doubled.
std::string sq(const std::string& text) {
  // Wraps text in single quotes, doubling each ' and turning newlines into spaces; for example
  // it's becomes 'it''s'.
  std::string out = "'";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      out += "''";
      continue;
    }
    // U+2018..U+201B are quotes to PowerShell too: E2 80 98..9B.
    if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) == 0x80 && static_cast<unsigned char>(text[i + 2]) >= 0x98 &&
        static_cast<unsigned char>(text[i + 2]) <= 0x9B) {
      // Copies the whole three-byte sequence twice and skips its two continuation bytes; the
      // bounds check keeps a truncated sequence from being read past the end.
      out += text.substr(i, 3) + text.substr(i, 3);
      i += 2;
      continue;
    }
    out += c == '\n' ? ' ' : c;
  }
  return out + "'";
}

// Builds one CompletionResult from the text inserted, the text listed and the result type; an
// empty tooltip falls back to the text itself.
std::string result(const std::string& text, const std::string& list_item, const std::string& type,
                   const std::string& tooltip) {
  return "[CompletionResult]::new(" + sq(text) + ", " + sq(list_item) + ", [CompletionResultType]::" + type + ", " +
         sq(tooltip.empty() ? text : tooltip) + ")";
}

}  // namespace

std::string powershell_script(const std::vector<CompletionLevel>& levels, const std::string& bin) {
  std::string s;
  s += "using namespace System.Management.Automation\n";
  s += "using namespace System.Management.Automation.Language\n\n";
  s += "Register-ArgumentCompleter -Native -CommandName " + sq(bin) + " -ScriptBlock {\n";
  s += "    param($wordToComplete, $commandAst, $cursorPosition)\n\n";
  s += "    $elements = $commandAst.CommandElements\n";
  s += "    $command = " + sq(bin) + "\n";
  s += "    $prev = ''\n";
  // Starts after the command name and stops at the element that reaches the cursor, so the word
  // being typed is never taken as a path step or as $prev.
  s += "    for ($i = 1; $i -lt $elements.Count; $i++) {\n";
  s += "        $element = $elements[$i]\n";
  s += "        if ($element.Extent.EndOffset -ge $cursorPosition) { break }\n";
  s += "        $word = $element.Extent.Text\n";
  // Keys are bin and path joined with ';', such as tool;sub, matched case-sensitively.
  s += "        $subcommands = switch -CaseSensitive -Exact ($command) {\n";
  for (const CompletionLevel& level : levels) {
    if (level.subcommands.empty()) continue;
    std::string names;
    for (const CompletionCommand& sub : level.subcommands) names += (names.empty() ? "" : ", ") + sq(sub.name);
    s += "            " + sq(join_path(bin, level.path, ";")) + " { @(" + names + "); break }\n";
  }
  s += "            default { @() }\n";
  s += "        }\n";
  // Any word equal to a sub-command name of the current level descends; every other word leaves
  // $command unchanged.
  s += "        if ($subcommands -ccontains $word) { $command = $command + ';' + $word }\n";
  s += "        $prev = $word\n";
  s += "    }\n\n";

  s += "    $completions = @()\n";
  s += "    $wantsValue = $false\n";
  // Keys are the level key, a space and one spelling of a value-taking option, such as tool;sub
  // --out, so the last full word decides whether a value is wanted.
  s += "    switch -CaseSensitive -Exact ($command + ' ' + $prev) {\n";
  for (const CompletionLevel& level : levels) {
    const std::string key = join_path(bin, level.path, ";");
    for (const CompletionOption& o : level.options) {
      if (!o.takes_value) continue;
      std::vector<std::string> spellings;
      for (char c : o.shorts) spellings.push_back(std::string{'-', c});
      for (const std::string& l : o.longs) spellings.push_back("--" + l);
      for (const std::string& spelling : spellings) {
        s += "        " + sq(key + " " + spelling) + " {\n";
        // Set even when the option lists no values, which leaves $completions empty instead of
        // falling through to the option and command list.
        s += "            $wantsValue = $true\n";
        for (const PossibleValue* v : o.values)
          s += "            $completions += " + result(v->name(), v->name(), "ParameterValue", v->get_help()) + "\n";
        s += "            break\n";
        s += "        }\n";
      }
    }
  }
  s += "    }\n\n";

  s += "    if (-not $wantsValue) {\n";
  s += "        $completions = @(switch -CaseSensitive -Exact ($command) {\n";
  for (const CompletionLevel& level : levels) {
    s += "            " + sq(join_path(bin, level.path, ";")) + " {\n";
    for (const CompletionOption& o : level.options) {
      // Short spellings are listed by their letter and long ones by their name without dashes,
      // while -x or --name is what gets inserted.
      for (char c : o.shorts)
        s += "                " + result(std::string{'-', c}, std::string(1, c), "ParameterName", o.help) + "\n";
      for (const std::string& l : o.longs)
        s += "                " + result("--" + l, l, "ParameterName", o.help) + "\n";
    }
    for (const CompletionCommand& sub : level.subcommands)
      s += "                " + result(sub.name, sub.name, "ParameterValue", sub.about) + "\n";
    // Possible values of positionals are offered only at levels without sub-commands.
    if (level.subcommands.empty()) {
      for (const CompletionPositional& p : level.positionals)
        for (const PossibleValue* v : p.values)
          s += "                " + result(v->name(), v->name(), "ParameterValue", v->get_help()) + "\n";
    }
    s += "                break\n";
    s += "            }\n";
  }
  s += "        })\n";
  s += "    }\n\n";
  // Keeps only results whose text starts with the typed word, compared case-sensitively by -clike.
  s += "    $completions.Where{ $_.CompletionText -clike \"$wordToComplete*\" }\n";
  s += "}\n";
  return s;
}

}  // namespace orvane::args::detail
