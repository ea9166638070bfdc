#include "cli/std_streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvane::cli {
namespace {

// <iostream> builds the standard streams and their locale before main in every
// run; the program writes through standard_output()/standard_error() instead,
// and its start-up time depends on nobody including it again.
TEST(StdStreams, NoProgramSourceIncludesIostream) {
  namespace fs = std::filesystem;
  std::vector<std::string> offenders;
  for (const char* folder : {"engine", "cli"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ORVANE_SOURCE_DIR) / folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line))
        if (line.rfind("#include <iostream>", 0) == 0) offenders.push_back(entry.path().string());
    }
  }
  EXPECT_TRUE(offenders.empty()) << offenders.front();
}

TEST(StdStreams, ErrorIsTiedToOutputAndUnbuffered) {
  EXPECT_EQ(standard_error().tie(), &standard_output());
  EXPECT_TRUE(standard_error().flags() & std::ios_base::unitbuf);
  EXPECT_EQ(standard_output().tie(), nullptr);
}

}  // namespace
}  // namespace orvane::cli
