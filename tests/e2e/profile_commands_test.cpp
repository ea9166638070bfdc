#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_orvane.h"

namespace orvane::testing {
namespace {
namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below a directory, relative to it.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    out.push_back(fs::relative(entry.path(), root).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ProfileCommands : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) { return run_orvane(home_, args); }
  fs::path store() const { return home_.path() / ".orvane" / "profiles"; }

  TempHome home_;
};

TEST_F(ProfileCommands, ImperialSaveListShowDelete) {
  auto saved = run({"profile", "save", "p1", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, "");
  EXPECT_EQ(saved.err, "Profile 'p1' saved to \"" + (store() / "p1.json").string() + "\"\n");
  const std::string file = read_file(store() / "p1.json");
  EXPECT_EQ(file.rfind("{\n  \"name\": \"p1\",\n  \"velocity\": 2800.0,\n  \"bc\": 0.5,\n  \"mass\": 168.0,\n"
                      "  \"diameter\": 0.308,\n  \"drag_model\": \"G1\",\n  \"twist_rate\": null,\n",
                      0),
            0u)
      << file;
  EXPECT_NE(file.find("  \"units\": \"imperial\",\n  \"temperature\": 59.0,\n  \"pressure\": 29.92,\n"
                      "  \"humidity\": 50.0,\n  \"altitude\": 0.0,\n  \"bullet_name\": null,\n  \"created\": \""),
            std::string::npos)
      << file;
  EXPECT_EQ(file.back(), '}');

  auto listed = run({"profile", "list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("│ p1                 │   2800 │ 0.500 │  168.0 │    0.308 │ G1       │\n"),
            std::string::npos)
      << listed.out;

  auto shown = run({"profile", "show", "p1"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("║  Velocity:          2800.0 fps         ║\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("║  Temperature:         59.0 °F          ║\n"), std::string::npos);

  auto deleted = run({"profile", "delete", "p1"});
  ASSERT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_EQ(deleted.out, "");
  EXPECT_EQ(deleted.err, "Profile 'p1' deleted.\n");
  EXPECT_FALSE(fs::exists(store() / "p1.json"));

  auto gone = run({"profile", "show", "p1"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "Error: \"Profile 'p1' not found. Use 'orvane profile list' to see available profiles.\"\n");
  auto gone_delete = run({"profile", "delete", "p1"});
  EXPECT_EQ(gone_delete.status, 1);
  EXPECT_EQ(gone_delete.err, "Error: \"Profile 'p1' not found.\"\n");

  auto empty = run({"profile", "list"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "No saved profiles. Use 'orvane profile save <name> ...' to create one.\n");
}

TEST_F(ProfileCommands, MetricSaveKeepsNumbersAndMetricDefaults) {
  auto saved = run({"--units", "metric", "profile", "save", "m1", "-v", "850", "-b", "0.25", "-m", "10.9", "-d",
                    "7.82", "--drag-model", "g7", "--twist-right", "false", "--temperature", "100"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  const std::string file = read_file(store() / "m1.json");
  for (const char* part : {"\"velocity\": 850.0,", "\"drag_model\": \"G7\",", "\"units\": \"metric\",",
                           "\"temperature\": 100.0,", "\"pressure\": 1013.25,", "\"twist_right\": false\n}"}) {
    EXPECT_NE(file.find(part), std::string::npos) << part << "\n" << file;
  }
  auto shown = run({"profile", "show", "m1"});
  ASSERT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("║  Velocity:           850.0 m/s         ║\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("║  Twist:               Left             ║\n"), std::string::npos);
  EXPECT_NE(shown.out.find("║  Pressure:         1013.25 hPa         ║\n"), std::string::npos);
}

TEST_F(ProfileCommands, OutOfRangeAtmosphereWritesNothing) {
  auto refused = run({"profile", "save", "p", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308", "--pressure",
                      "1013"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Error: \"--pressure 1013 inHg is out of range (expected ~8..33 inHg for imperial units)\"\n");
  EXPECT_FALSE(fs::exists(store() / "p.json"));
}

TEST_F(ProfileCommands, HostileNamesLeaveTheFileSystemUntouched) {
  std::ofstream(home_.path() / "x.json") << "keep";
  const auto before = tree(home_.path());
  for (const std::string name : {"../x", "../../x", "/tmp/orvane-hostile-x", "", ".", ".."}) {
    auto saved = run({"profile", "save", name, "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"});
    EXPECT_NE(saved.status, 0) << name;
    if (!name.empty()) EXPECT_EQ(saved.err.rfind("Error: \"Invalid profile name ", 0), 0u) << saved.err;
    EXPECT_NE(run({"profile", "show", name}).status, 0) << name;
    EXPECT_NE(run({"profile", "delete", name}).status, 0) << name;
  }
  EXPECT_EQ(tree(home_.path()), before);
  EXPECT_EQ(read_file(home_.path() / "x.json"), "keep");
  EXPECT_FALSE(fs::exists("/tmp/orvane-hostile-x.json"));
}

TEST_F(ProfileCommands, NonFiniteValueIsRefusedAndTheSavedProfileKept) {
  ASSERT_EQ(run({"profile", "save", "p", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"}).status, 0);
  const std::string before = read_file(store() / "p.json");
  auto refused = run({"profile", "save", "p", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308", "--altitude=inf"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("altitude"), std::string::npos) << refused.err;
  EXPECT_EQ(read_file(store() / "p.json"), before);
  EXPECT_EQ(run({"profile", "show", "p"}).status, 0);
}

TEST_F(ProfileCommands, ImportIsNotAvailableYet) {
  auto imported = run({"profile", "import", "rifle.a7p"});
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find("not available yet"), std::string::npos) << imported.err;
  EXPECT_EQ(imported.out, "");
}

}  // namespace
}  // namespace orvane::testing
