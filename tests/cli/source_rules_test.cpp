// Rules of the source tree that no compiler checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The program's folders in dependency order: each may include only itself and
// the folders before it.
constexpr std::array<std::string_view, 9> kFolders = {
    "base", "engine", "args", "contract", "profiles", "analysis", "online", "commands", "cli",
};

struct SourceLine {
  std::string file;
  std::string text;
};

std::vector<SourceLine> include_lines(std::string_view folder) {
  std::vector<SourceLine> lines;
  const fs::path root = fs::path(ORVANE_SOURCE_DIR) / folder;
  if (!fs::exists(root)) return lines;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("#include", 0) == 0) lines.push_back({entry.path().string(), line});
  }
  return lines;
}

TEST(SourceRules, FoldersIncludeOnlyThemselvesAndEarlierFolders) {
  std::vector<std::string> offenders;
  for (std::size_t rank = 0; rank < kFolders.size(); ++rank) {
    for (const SourceLine& line : include_lines(kFolders[rank])) {
      const std::size_t open = line.text.find('"');
      if (open == std::string::npos) continue;
      const std::size_t slash = line.text.find('/', open);
      if (slash == std::string::npos) continue;
      const std::string_view target(line.text.data() + open + 1, slash - open - 1);
      const auto found = std::find(kFolders.begin(), kFolders.end(), target);
      if (found != kFolders.end() && static_cast<std::size_t>(found - kFolders.begin()) > rank)
        offenders.push_back(line.file + ": " + line.text);
    }
  }
  EXPECT_TRUE(offenders.empty()) << offenders.front();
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

}  // namespace
