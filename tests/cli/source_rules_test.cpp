// Rules of the source tree that no compiler checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The program's folders, one static library each. What each may include is
// the "May use:" line of its README.
constexpr std::array<std::string_view, 9> kFolders = {
    "base", "engine", "args", "contract", "profiles", "analysis", "online", "commands", "cli",
};

struct SourceLine {
  std::string file;
  std::string text;
};

// Every line of the folder's sources.
std::vector<SourceLine> source_lines(std::string_view folder) {
  std::vector<SourceLine> lines;
  const fs::path root = fs::path(ORVANE_SOURCE_DIR) / folder;
  if (!fs::exists(root)) return lines;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) lines.push_back({entry.path().string(), line});
  }
  return lines;
}

std::vector<SourceLine> include_lines(std::string_view folder) {
  std::vector<SourceLine> lines;
  for (SourceLine& line : source_lines(folder))
    if (line.text.rfind("#include", 0) == 0) lines.push_back(std::move(line));
  return lines;
}

// The program folders a README's "May use:" line names, as `folder/`, or
// nothing when the README has no such line. The line may run on to the
// lines below it, up to the paragraph's end.
std::optional<std::vector<std::string>> may_use_list(std::string_view folder) {
  std::ifstream in(fs::path(ORVANE_SOURCE_DIR) / folder / "README.md");
  std::string paragraph;
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    if (!found && line.rfind("May use:", 0) == 0) found = true;
    else if (found && line.empty()) break;
    if (found) paragraph += line + " ";
  }
  if (!found) return std::nullopt;
  std::vector<std::string> used;
  for (std::size_t at = paragraph.find('`'); at != std::string::npos;) {
    const std::size_t end = paragraph.find('`', at + 1);
    if (end == std::string::npos) break;
    std::string name = paragraph.substr(at + 1, end - at - 1);
    if (!name.empty() && name.back() == '/') name.pop_back();
    if (std::find(kFolders.begin(), kFolders.end(), name) != kFolders.end()) used.push_back(name);
    at = paragraph.find('`', end + 1);
  }
  return used;
}

// The program folder a quoted include reaches into ("engine" for
// "engine/solve.h"), or nothing.
std::optional<std::string> included_folder(const std::string& include_line) {
  const std::size_t open = include_line.find('"');
  if (open == std::string::npos) return std::nullopt;
  const std::size_t slash = include_line.find('/', open);
  if (slash == std::string::npos) return std::nullopt;
  std::string target = include_line.substr(open + 1, slash - open - 1);
  if (std::find(kFolders.begin(), kFolders.end(), target) == kFolders.end()) return std::nullopt;
  return target;
}

TEST(SourceRules, FoldersIncludeOnlyThemselvesAndWhatTheirReadmeLists) {
  for (std::string_view folder : kFolders) {
    SCOPED_TRACE(std::string(folder));
    const auto allowed = may_use_list(folder);
    if (!allowed) {
      ADD_FAILURE() << folder << "/README.md has no \"May use:\" line";
      continue;
    }
    std::vector<std::string> offenders;
    for (const SourceLine& line : include_lines(folder)) {
      const auto target = included_folder(line.text);
      if (target && *target != folder &&
          std::find(allowed->begin(), allowed->end(), *target) == allowed->end())
        offenders.push_back(line.file + ": " + line.text);
    }
    EXPECT_TRUE(offenders.empty()) << offenders.size() << " includes the README does not list, first "
                                   << offenders.front();
  }
}

// The rule reads what it should: no list where there is no README line, every
// folder of a list and nothing else (not zlib), and the folder of an include.
TEST(SourceRules, TheReadmeRuleReadsTheListAndTheIncludes) {
  EXPECT_EQ(may_use_list("tests"), std::nullopt);
  EXPECT_EQ(may_use_list("engine"), (std::vector<std::string>{"base"}));
  EXPECT_EQ(may_use_list("commands"), (std::vector<std::string>{"base", "engine", "contract", "profiles",
                                                                "analysis", "online"}));
  EXPECT_EQ(included_folder("#include \"commands/zero_command.h\""), "commands");
  EXPECT_EQ(included_folder("#include \"wire.h\""), std::nullopt);
  EXPECT_EQ(included_folder("#include <nlohmann/json.hpp>"), std::nullopt);
  EXPECT_EQ(included_folder("#include \"support/golden.h\""), std::nullopt);
}

// The namespace a line declares or closes when it names one under orvane
// ("orvane::engine::drag" for "namespace orvane::engine::drag {"), or nothing.
std::optional<std::string> declared_namespace(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  line.remove_prefix(start);
  constexpr std::string_view kKeyword = "namespace ";
  if (line.rfind("namespace orvane", 0) != 0) return std::nullopt;
  line.remove_prefix(kKeyword.size());
  return std::string(line.substr(0, line.find_first_of(" {")));
}

// A folder's code lives in the namespace named after it or in one nested in
// it, so a qualified call names the folder of its callee.
bool namespace_fits_folder(std::string_view name, std::string_view folder) {
  const std::string own = "orvane::" + std::string(folder);
  return name == own || name.rfind(own + "::", 0) == 0;
}

TEST(SourceRules, EachFolderDeclaresOnlyItsOwnNamespace) {
  std::vector<std::string> offenders;
  for (std::string_view folder : kFolders)
    for (const SourceLine& line : source_lines(folder)) {
      const auto name = declared_namespace(line.text);
      if (name && !namespace_fits_folder(*name, folder)) offenders.push_back(line.file + ": " + line.text);
    }
  EXPECT_TRUE(offenders.empty()) << offenders.size() << " lines, first " << offenders.front();
}

// A using-directive lets an unqualified name mean something else as soon as
// the other namespace grows a name; qualified names or using-declarations do
// not.
TEST(SourceRules, NoUsingDirectives) {
  std::vector<std::string> offenders;
  for (std::string_view folder : kFolders)
    for (const SourceLine& line : source_lines(folder)) {
      const std::size_t start = line.text.find_first_not_of(" \t");
      if (start != std::string::npos && line.text.compare(start, 16, "using namespace ") == 0)
        offenders.push_back(line.file + ": " + line.text);
    }
  EXPECT_TRUE(offenders.empty()) << offenders.size() << " lines, first " << offenders.front();
}

TEST(SourceRules, TheNamespaceRuleReadsDeclarationsAndFolders) {
  EXPECT_EQ(declared_namespace("namespace orvane::engine::drag {"), "orvane::engine::drag");
  EXPECT_EQ(declared_namespace("  namespace orvane {"), "orvane");
  EXPECT_EQ(declared_namespace("namespace {"), std::nullopt);
  EXPECT_EQ(declared_namespace("namespace detail {"), std::nullopt);
  EXPECT_EQ(declared_namespace("}  // namespace orvane::cli"), std::nullopt);
  EXPECT_TRUE(namespace_fits_folder("orvane::engine", "engine"));
  EXPECT_TRUE(namespace_fits_folder("orvane::engine::drag", "engine"));
  EXPECT_FALSE(namespace_fits_folder("orvane", "engine"));
  EXPECT_FALSE(namespace_fits_folder("orvane::cli", "base"));
  EXPECT_FALSE(namespace_fits_folder("orvane::engineering", "engine"));
}

// <iostream> builds the standard streams and their locale before main in every
// run; the program writes through standard_output()/standard_error() instead,
// and its start-up time depends on nobody including it again.
TEST(SourceRules, NoProgramSourceIncludesIostream) {
  std::vector<std::string> offenders;
  for (std::string_view folder : kFolders)
    for (const SourceLine& line : include_lines(folder))
      if (line.text.rfind("#include <iostream>", 0) == 0) offenders.push_back(line.file);
  EXPECT_TRUE(offenders.empty()) << offenders.front();
}

// A command's stop is a value that only the program's entry writes
// (commands/command_handlers.h), and the computations of analysis/ print
// nothing at all: their commands print the reports and every diagnostic.
TEST(SourceRules, OnlyTheEntryWritesStopsAndAnalysisPrintsNothing) {
  std::vector<std::string> offenders;
  for (const SourceLine& line : source_lines("analysis"))
    for (std::string_view stream : {"standard_output()", "standard_error()", "stdout", "stderr"})
      if (line.text.find(stream) != std::string::npos) offenders.push_back(line.file + ": " + line.text);
  for (const SourceLine& line : source_lines("commands"))
    if (line.text.find("standard_error() << \"Error") != std::string::npos)
      offenders.push_back(line.file + ": " + line.text);
  EXPECT_TRUE(offenders.empty()) << offenders.size() << " lines, first " << offenders.front();
}

}  // namespace
