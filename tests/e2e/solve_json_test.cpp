// `orvane solve-json` end to end: one request on standard input, one envelope
// line on standard output, nothing on standard error, and the exit status of
// the outcome.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/run_orvane.h"

namespace orvane::testing {

namespace {

class SolveJsonCommand : public ::testing::Test {};

// Returns the named fixture file's bytes as they are, read from the source tree rather than the
// build directory, so a request is compared byte for byte with what the program receives.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/tests/e2e/fixtures/solve_json/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds the exact single-line error envelope, newline included; `location` is a ready-made
// fragment from at_path, at or kNowhere, and `message` goes in unescaped. For example,
// error_line("x", "m", kNowhere) gives
// {"schema_version":1,"status":"error","error":{"code":"x","message":"m","path":null,"line":null,"column":null}}
// followed by a newline.
std::string error_line(const std::string& code, const std::string& message, const std::string& location) {
  return R"({"schema_version":1,"status":"error","error":{"code":")" + code + R"(","message":")" + message + "\"," +
         location + "}}\n";
}
// Location for errors tied to a JSON path in the request; line and column stay null.
std::string at_path(const std::string& path) { return R"("path":")" + path + R"(","line":null,"column":null)"; }
// Location for errors tied to a place in the raw text; path stays null, and both numbers count
// from 1.
std::string at(int line, int column) {
  return R"("path":null,"line":)" + std::to_string(line) + R"(,"column":)" + std::to_string(column);
}
// Location for errors tied to nothing in the request, such as the input size limit or a failed
// solve.
const std::string kNowhere = R"("path":null,"line":null,"column":null)";

struct Case {
  const char* name;
  std::string input;
  int status;
  std::string output;
};

TEST_F(SolveJsonCommand, ErrorEnvelopesAndStatuses) {
  const std::string minimal = fixture("minimal_request.json");
  // Swaps the first occurrence of `from` in the minimal request; `from` must occur, because find
  // would return npos and std::string::replace would then throw std::out_of_range.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = minimal;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Status 2 marks a rejected request, and status 3 marks a resource limit. Columns count
  // characters, not bytes: in "\xC3\xA9\xFF" the two-byte é is column 1, so the bad byte is column
  // 2. A carriage return is not a line break, so "a\rb\xFF" stops at column 4. Interval 0.01 over
  // 300 m gives 300 / 0.01 + 1 = 30001 observations. 1048577 is one byte over the limit.
  const Case cases[] = {
      {"empty input", "", 2, error_line("invalid_json", "EOF while parsing a value at line 1 column 0", at(1, 1))},
      {"first byte 0xFF", "\xFF{}", 2, error_line("invalid_json", "solve-json input is not valid UTF-8 JSON", at(1, 1))},
      {"bad byte on the second line", "ab\ncd\xFF", 2,
       error_line("invalid_json", "solve-json input is not valid UTF-8 JSON", at(2, 3))},
      {"columns count characters", "\xC3\xA9\xFF", 2,
       error_line("invalid_json", "solve-json input is not valid UTF-8 JSON", at(1, 2))},
      {"a carriage return is one column", "a\rb\xFF", 2,
       error_line("invalid_json", "solve-json input is not valid UTF-8 JSON", at(1, 4))},
      {"sequence cut off at the end", "{\"a\xE2\x82", 2,
       error_line("invalid_json", "solve-json input is not valid UTF-8 JSON", at(1, 4))},
      {"surrogate", "{\xED\xA0\x80}", 2,
       error_line("invalid_json", "solve-json input is not valid UTF-8 JSON", at(1, 2))},
      {"trailing characters", minimal + "x", 2,
       error_line("invalid_json", "trailing characters at line 2 column 1", at(2, 1))},
      {"not an object", "[]", 2, error_line("invalid_value", "expected an object", at_path("$"))},
      {"unsupported version", with("\"schema_version\":1", "\"schema_version\":2"), 2,
       error_line("unsupported_schema_version", "unsupported schema_version 2; expected 1", at_path("$.schema_version"))},
      {"unknown member", with("\"wind\":{}", "\"wind\":{\"gust\":1}"), 2,
       error_line("unknown_field", "unknown field `gust`", at_path("$.wind.gust"))},
      {"missing member", with("\"muzzle_velocity_mps\":800", "\"sight_height_m\":0.05"), 2,
       error_line("missing_field", "missing required field `muzzle_velocity_mps`", at_path("$.rifle.muzzle_velocity_mps"))},
      {"semantic check", with("\"max_range_m\":300", "\"max_range_m\":-1"), 2,
       error_line("invalid_value", "value must be finite and greater than zero", at_path("$.shot.max_range_m"))},
      {"conflict", with("\"wind\":{}", "\"wind\":{\"speed_mps\":3}"), 2,
       error_line("conflicting_fields", "speed_mps and direction_from_rad must be supplied together", at_path("$.wind"))},
      {"sample limit", with("\"interval_m\":100", "\"interval_m\":0.01"), 3,
       error_line("resource_limit", "trajectory observation limit of 10000 exceeded (would produce 30001)",
                  at_path("$.sampling.interval_m"))},
      {"input over the limit", std::string(1048577, ' '), 3,
       error_line("resource_limit", "solve-json input exceeds the 1048576-byte limit", kNowhere)},
  };
  // One home directory serves every case, since solve-json is expected to write nothing there.
  TempHome home;
  for (const Case& c : cases) {
    RunResult r = run_orvane(home, {"solve-json"}, {.stdin_text = c.input});
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, c.output) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
}

TEST_F(SolveJsonCommand, InputOfExactlyTheLimitIsRead) {
  std::string request = fixture("minimal_request.json");
  // Pads the fixture with spaces up to exactly the limit, which assumes the fixture is shorter
  // than 1048576 bytes.
  request.resize(1048576, ' ');  // trailing blanks are allowed after the document
  TempHome home;
  RunResult r = run_orvane(home, {"solve-json"}, {.stdin_text = request});
  EXPECT_EQ(r.status, 0) << r.out;
  // rfind with position 0 is a prefix check: only a match at the very start returns 0.
  EXPECT_EQ(r.out.rfind(R"({"schema_version":1,"engine_version":"0.25.0","status":"ok",)", 0), 0u);
}

TEST_F(SolveJsonCommand, SolveFailureEndsWithStatusThree) {
  std::string request = fixture("minimal_request.json");
  // 17 is the length of "max_range_m":300 with its quotes. A zero distance of 20000 m lies far
  // past the 300 m maximum range, so the request parses but the solve fails.
  request.replace(request.find("\"max_range_m\":300"), 17, "\"max_range_m\":300,\"zero_distance_m\":20000");
  TempHome home;
  RunResult r = run_orvane(home, {"solve-json"}, {.stdin_text = request});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.rfind(R"({"schema_version":1,"status":"error","error":{"code":"solve_failed","message":")", 0), 0u)
      << r.out;
  // A solve failure points nowhere in the request, so the line ends with an all-null location.
  EXPECT_NE(r.out.find(kNowhere + "}}\n"), std::string::npos);
}

TEST_F(SolveJsonCommand, FullSolve) {
  TempHome home;
  RunResult r = run_orvane(home, {"solve-json"}, {.stdin_text = fixture("full_request.json")});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  // The first newline is also the last character, so the output holds exactly one line.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
  // Declared member order, the echo of the request and its notices.
  EXPECT_EQ(r.out.rfind(
                R"({"schema_version":1,"engine_version":"0.25.0","status":"ok","resolved_request":{"schema_version":1,)"
                R"("projectile":{"mass_kg":0.01134,"diameter_m":0.00782,"length_m":0.0338,"drag_model":"G7","ballistic_coefficient":0.243},)"
                R"("rifle":{"muzzle_velocity_mps":820.0,"sight_height_m":0.05,"muzzle_height_m":0.0,"twist_rate_m_per_turn":0.254,"twist_direction":"right"},)"
                R"("shot":{"max_range_m":1000.0,"zero_distance_m":100.0,"muzzle_angle_rad":)",
                0),
            0u)
      << r.out.substr(0, 600);
  EXPECT_NE(r.out.find(R"("warnings":[{"code":"experimental_effect","message":"The enhanced spin drift effect is an opt-in experimental v1 model.","path":"$.effects.enhanced_spin_drift"}],"summary":{"actual_range_m":1000.0,)"),
            std::string::npos);
  const nlohmann::json envelope = nlohmann::json::parse(r.out);
  const auto& samples = envelope["samples"];
  // 101 samples, with index 10 at 100 m, means samples every 10 m from 0 through 1000 m inclusive.
  ASSERT_EQ(samples.size(), 101u);
  EXPECT_EQ(samples[10]["distance_m"], 100.0);
  EXPECT_EQ(samples[0]["flags"], nlohmann::json::array());
  EXPECT_EQ(samples[100]["flags"].back(), "terminal");
  EXPECT_EQ(envelope["summary"]["termination"], "max_range");
  EXPECT_GT(envelope["summary"]["spin_drift_m"].get<double>(), 0.0);
  EXPECT_EQ(envelope["assumptions"].size(), 11u);
  // A transonic stretch is flagged somewhere along 1000 m at this speed.
  bool transonic = false;
  // Scans every flag of every sample; one "transonic" anywhere is enough.
  for (const auto& s : samples)
    for (const auto& f : s["flags"]) transonic = transonic || f == "transonic";
  EXPECT_TRUE(transonic);
}

}  // namespace

// Runs `orvane COMMAND` with standard output a pipe whose reading end is
// already closed; returns the status and collects standard error. (Shared
// with the MCP tests.)
int run_with_closed_output(const char* command, const std::string& input, std::string& err) {
  // Three pipes serve the child's standard input, output and error. The reading end of the output
  // pipe is closed before the spawn, so any write the child makes to standard output has no
  // reader.
  int in_pipe[2], out_pipe[2], err_pipe[2];
  EXPECT_EQ(pipe(in_pipe), 0);
  EXPECT_EQ(pipe(out_pipe), 0);
  EXPECT_EQ(pipe(err_pipe), 0);
  close(out_pipe[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // The child's copies of the parent's ends must be closed: if it kept the input write end open,
  // it would never see end of input.
  posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  std::string binary = orvane_binary();
  char* argv[] = {binary.data(), const_cast<char*>(command), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends. Closing err_pipe[1] here lets the read loop below reach end
  // of file once the child exits.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  EXPECT_EQ(write(in_pipe[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  // Closing after the single write gives the child end of input after the whole request.
  close(in_pipe[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(err_pipe[0], buffer, sizeof buffer)) > 0) err.append(buffer, static_cast<std::size_t>(n));
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A normal exit returns its code. Death by a signal returns 128 plus the signal number, so a run
  // killed on the broken pipe cannot pass as status 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

TEST_F(SolveJsonCommand, ClosedOutputIsAFailureAndSaysNothing) {
  std::string err;
  // A request that would succeed must still end with status 1 when its envelope cannot be written,
  // and must print nothing to standard error.
  EXPECT_EQ(run_with_closed_output("solve-json", fixture("minimal_request.json"), err), 1);
  EXPECT_EQ(err, "");
  err.clear();
  EXPECT_EQ(run_with_closed_output("solve-json", "[]", err), 1);  // a rejection that cannot be written
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace orvane::testing
