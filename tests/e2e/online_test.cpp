// The online roads of the program end to end, against the local stub
// service: `trajectory --online` and `--compare` with their reports, the
// consent as it behaves when the terms cannot be fetched, the fall-backs,
// and what a misbehaving service can and cannot do to the output.
//
// BC5D downloads (trajectory and true-velocity) are served by the stub as well.
//
// The terms address is a fixed https address that the tests cannot reach:
// every run sends https through a proxy at a closed local port, so fetching
// the terms fails at once, while the stub on 127.0.0.1 is reached directly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/bc_table_files.h"
#include "support/golden.h"
#include "support/run_orvane.h"
#include "support/stub_service.h"

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kRifle = {"-v", "2600", "-b", "0.243", "--drag-model", "g7",
                                         "-m", "175", "-d", "0.308"};

// Builds a trajectory command for the given service address. The order is the rifle flags, then
// --api-url, then the case's own flags.
std::vector<std::string> trajectory(const std::string& api_url, std::vector<std::string> extra) {
  std::vector<std::string> args = {"trajectory"};
  args.insert(args.end(), kRifle.begin(), kRifle.end());
  args.insert(args.end(), {"--api-url", api_url});
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Every online run gets these variables. https goes through a proxy at a closed local port, so
// fetching the terms fails at once. Every other proxy variable is blanked, so none inherited from
// the environment applies, and the no-proxy list lets requests to the local stub go out directly.
// Both spellings of each name are set.
RunOptions offline_terms() {
  RunOptions options;
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(closed_local_port());
  options.extra_env = {{"HTTPS_PROXY", nowhere}, {"https_proxy", nowhere}, {"ALL_PROXY", ""},
                       {"all_proxy", ""},        {"http_proxy", ""},       {"HTTP_PROXY", ""},
                       {"NO_PROXY", "127.0.0.1"}, {"no_proxy", "127.0.0.1"}};
  return options;
}

// Writes a consent record with accepted set to true, so online commands in that home run without
// the terms banner, as RequestCarriesTheShot checks through its empty standard error.
void accept_terms(const TempHome& home) {
  fs::create_directories(home.path() / ".orvane");
  std::ofstream(home.path() / ".orvane" / "tos.json")
      << R"({"accepted": true, "accepted_version": "2026-01-26", "accepted_at": "1", "terms_hash": "1"})";
}

// An answer of `count` points every 50 yd, with summary values.
std::string calculate_answer(int count, const std::string& corrections = R"(["drag_curve", "spin_model"])") {
  std::string points;
  for (int i = 0; i < count; ++i) {
    // For example, point i = 2 lies at 100 yd, with drop -2, drift 0.2, velocity 2450, energy 2400
    // and time 0.125.
    const double yards = 50.0 * i;
    if (!points.empty()) points += ",";
    // std::to_string prints six decimals, so 100 yd is sent as 100.000000.
    points += R"({"distance": )" + std::to_string(yards) + R"(, "drop": )" + std::to_string(-0.01 * yards * yards / 50) +
              R"(, "wind_drift": )" + std::to_string(0.002 * yards) + R"(, "velocity": )" +
              std::to_string(2600 - 1.5 * yards) + R"(, "energy": )" + std::to_string(2600 - 2 * yards) +
              R"(, "time": )" + std::to_string(yards / 800.0) + "}";
  }
  // The summary values and bc_confidence are fixed. Only the list of corrections can be chosen by
  // the caller, and the printable-text test uses it to inject control characters.
  return R"({"trajectory": [)" + points +
         R"(], "results": {"barrel_angle": 0.0612, "time_of_flight": 1.234, "max_height": 4.5,
             "final_velocity": 1850, "final_energy": 1330}, "bc_confidence": 0.873,
             "ml_corrections_applied": )" + corrections + "}";
}

// A home whose consent is on record and a stub service to ask.
class ConsentedService : public ::testing::Test {
 protected:
  TempHome home;
  StubService stub;
  // Each test gets its own home, stub and environment, so request counts start at zero in every
  // test.
  RunOptions options = offline_terms();

  // The consent is recorded before any run, so tests built on this fixture never see the banner.
  // The consent tests below build their homes without it.
  void SetUp() override { accept_terms(home); }
  // A later call for the same path changes what the stub returns, so a test can swap the answer
  // between runs.
  void answer(const std::string& path, std::string body) {
    StubResponse response;
    response.body = std::move(body);
    stub.on(path, response);
  }
};

class OnlineTrajectory : public ConsentedService {
 protected:
  void SetUp() override {
    ConsentedService::SetUp();
    // 25 points at 50 yd spacing reach 1200 yd.
    answer("/v1/calculate", calculate_answer(25));
  }
  RunResult run(std::vector<std::string> extra) { return run_orvane(home, trajectory(stub.url(), extra), options); }
};

TEST_F(OnlineTrajectory, RequestCarriesTheShot) {
  const RunResult r = run({"--online", "--auto-zero", "200", "--twist-rate", "10", "--latitude", "45.5",
                           "--longitude", "-122.25", "--wind-speed", "10", "--wind-direction", "90",
                           "--enable-3d-weather", "--weather-zone-interpolation", "cubic spline"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto requests = stub.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path(), "/v1/calculate");
  // Every field is sent, defaults included: 59 °F, 29.92 inHg, 50 % humidity and a level shot when
  // nothing is typed. The latitude goes out with two decimals, and the space in the interpolation
  // name is sent as a plus sign.
  EXPECT_EQ(requests[0].query(),
            "bc_value=0.243&bc_type=G7&bullet_mass=175.0&muzzle_velocity=2600.0&target_distance=1000.0"
            "&zero_distance=200.0&wind_speed=10.0&wind_angle=90.0&temperature=59.0&pressure=29.92"
            "&humidity=50.0&altitude=0.0&shooting_angle=0.0&latitude=45.50&longitude=-122.25"
            "&twist_rate=10.0&bullet_diameter=0.308&ground_threshold=0.0&enable_weather_zones=false"
            "&enable_3d_weather=true&wind_shear_model=power_law&weather_zone_interpolation=cubic+spline"
            "&trajectory_step=10.9361");
  EXPECT_EQ(requests[0].header("User-Agent"), "orvane-cli/0.25.0");
  EXPECT_EQ(r.err, "") << "a recorded consent asks nothing";
}

TEST_F(OnlineTrajectory, DefaultZeroNoGroundAndMetric) {
  RunResult r = run({"--online", "--ignore-ground-impact"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string query = stub.requests().back().query();
  // Without --auto-zero the zero is 100 yd. Ignoring ground impact sends a threshold of -1e9, and
  // without --twist-rate the parameter is left out.
  EXPECT_NE(query.find("&zero_distance=100.0&"), std::string::npos) << query;
  EXPECT_NE(query.find("&ground_threshold=-1000000000.0&"), std::string::npos) << query;
  EXPECT_EQ(query.find("twist_rate"), std::string::npos) << "no assumed twist is sent";

  // In metric units, lengths are converted to yards before sending. A 500 m maximum range becomes
  // 546.8 yd and the default 100 m zero becomes 109.4 yd.
  r = run_orvane(home, {"-u", "metric", "trajectory", "-m", "11.34", "-d", "7.82", "--online", "--api-url",
                        stub.url(), "--max-range", "500"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  query = stub.requests().back().query();
  EXPECT_NE(query.find("&target_distance=546.8&zero_distance=109.4&"), std::string::npos) << query;
}

// Each golden is produced from the 25-point answer set up for the fixture.
TEST_F(OnlineTrajectory, GoldenReports) {
  const struct {
    const char* file;
    std::vector<std::string> args;
  } goldens[] = {
      {"online_table.txt", {"--online", "--full"}},
      {"online_metric_table.txt", {"--online", "--full", "-u", "metric"}},
      {"online_summary.csv", {"--online", "-o", "csv"}},
      {"online_points.csv", {"--online", "-o", "csv", "--full"}},
      {"online_points.json", {"--online", "-o", "json", "--full"}},
      {"online_compare.txt", {"--compare"}},
  };
  for (const auto& golden : goldens) {
    SCOPED_TRACE(golden.file);
    const RunResult r = run(golden.args);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_golden(golden.file, r.out);
  }
}

TEST_F(OnlineTrajectory, ThinnedPointsAndTheComparisonsRows) {
  struct Case {
    int points;
    std::size_t table_rows;
  };
  // Per these cases, up to 21 points the table prints every point, 45 points print 23 rows and 100
  // points print 21. The comparison always shows at most the first ten points.
  for (const Case c : {Case{20, 20}, Case{21, 21}, Case{45, 23}, Case{100, 21}, Case{3, 3}}) {
    SCOPED_TRACE(c.points);
    // This answer replaces the 25-point one from SetUp for this pass and the ones after it.
    StubResponse answer;
    answer.body = calculate_answer(c.points);
    stub.on("/v1/calculate", answer);
    RunResult r = run({"--online", "--full"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t rows = 0;
    // Each table row starts a line with the box rule and a space, so counting those line starts
    // counts the rows.
    for (std::size_t at = r.out.find("\n│ "); at != std::string::npos; at = r.out.find("\n│ ", at + 1)) ++rows;
    EXPECT_EQ(rows, c.table_rows);
    r = run({"--compare"});
    ASSERT_EQ(r.status, 0) << r.err;
    rows = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      // Comparison rows start with the double bar and contain a column divider. The header does
      // too, so it is excluded by its API Drop title.
      if (line.rfind("║ ", 0) == 0 && line.find("│") != std::string::npos && line.find("API Drop") == std::string::npos) {
        ++rows;
      }
    }
    EXPECT_EQ(rows, std::min<std::size_t>(c.points, 10)) << r.out;
  }
}

TEST_F(OnlineTrajectory, ComparisonLocalColumnIsTheLocalSolve) {
  // Typed station values at altitude stay as typed in the local column, as
  // in the local report: neither may swap 59 °F and 29.92 inHg for the
  // standard atmosphere at 5000 ft.
  const std::vector<std::string> shot = {"--auto-zero", "100", "--altitude", "5000", "--temperature", "59",
                                         "--pressure", "29.92"};
  std::vector<std::string> compare = shot;
  compare.push_back("--compare");
  const RunResult compared = run(compare);
  ASSERT_EQ(compared.status, 0) << compared.err;
  std::vector<std::string> local = {"trajectory"};
  local.insert(local.end(), kRifle.begin(), kRifle.end());
  local.insert(local.end(), shot.begin(), shot.end());
  // The local solve is sampled every 45.72 m, which is 50 yd. Its CSV therefore has a row at
  // 450.00, the same distance as the comparison's tenth point.
  local.insert(local.end(), {"--sample-trajectory", "--sample-interval", "45.72", "--full", "-o", "csv"});
  const RunResult solved = run_orvane(home, local, options);
  ASSERT_EQ(solved.status, 0) << solved.err;
  const auto at = solved.out.find("\n450.00,");
  ASSERT_NE(at, std::string::npos) << solved.out;
  // at + 8 skips "\n450.00," (1 + 6 + 1 characters). The field up to the next comma is the local
  // drop at that distance.
  const std::string drop_below = solved.out.substr(at + 8, solved.out.find(',', at + 8) - at - 8);
  // -40.50 is the stub's own drop at 450 yd: -0.01 × 450² / 50. The local column shows the CSV
  // value with a minus sign in front.
  EXPECT_NE(compared.out.find("║    450.0 │   -40.50 │   -" + drop_below + " │"), std::string::npos)
      << drop_below << "\n" << compared.out;
}

TEST_F(OnlineTrajectory, PdfIsRefusedForOnlineResults) {
  const RunResult r = run({"--online", "-o", "pdf", "--output-file", "card.pdf", "--sample-trajectory"});
  // The refusal still exits 0, prints nothing to standard output and writes no file.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: PDF output is not supported for API trajectory results.\n"
                   "Hint: Use local calculation (without --online) for PDF dope card generation.\n");
  EXPECT_FALSE(fs::exists(home.path() / "card.pdf"));
}

TEST_F(OnlineTrajectory, FailuresAndFallbacks) {
  // A local port with nothing listening, so every connection is refused at once.
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_local_port());
  RunResult r = run_orvane(home, trajectory(closed, {"--online"}), options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Without the fall-back, a refused connection ends the run with status 1 and a hint naming
  // --offline-fallback.
  EXPECT_EQ(r.err, "Error: API request failed: Network error: Connection refused\n"
                   "Hint: Use --offline-fallback to use local calculation on API failure\n");

  // With the fall-back the local report is printed, also under --compare.
  r = run_orvane(home, trajectory(closed, {"--compare", "--offline-fallback"}), options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Warning: API request failed: Network error: Connection refused\n"
                   "Falling back to local calculation...\n\n");
  EXPECT_NE(r.out.find("TRAJECTORY RESULTS"), std::string::npos);
  // The fall-back prints the local report alone; no comparison box appears when the service could
  // not answer.
  EXPECT_EQ(r.out.find("COMPARISON"), std::string::npos);

  // A time-out of 0 runs out at once.
  r = run({"--online", "--api-timeout", "0"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error: API request failed: Request timed out\n"), std::string::npos) << r.err;
  r = run({"--online", "--api-timeout", "0", "--offline-fallback"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("TRAJECTORY RESULTS"), std::string::npos);
  // With a zero time-out no request reaches the stub at all, with or without the fall-back.
  EXPECT_EQ(stub.request_count("/v1/calculate"), 0u);

  StubResponse slow;
  // The stub waits five seconds before answering, longer than a time-out of 1, so the client gives
  // up first.
  slow.delay = std::chrono::milliseconds(5000);
  stub.on("/v1/calculate", slow);
  r = run({"--online", "--api-timeout", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Request timed out"), std::string::npos) << r.err;
}

TEST_F(OnlineTrajectory, HostileServiceTextIsMadePrintable) {
  StubResponse failure;
  failure.status = 502;
  // A 502 whose body holds a line feed, two terminal escape sequences, a bell and 4000 filler
  // bytes.
  failure.body = "bad gateway\n\x1b[2J\x1b]0;owned\x07" + std::string(4000, 'x');
  stub.on("/v1/calculate", failure);
  RunResult r = run({"--online"});
  EXPECT_EQ(r.status, 1);
  // Neither escape nor bell bytes reach standard error. The line feed is shown as U+FFFD, whose
  // three UTF-8 bytes follow "bad gateway" in the expected text.
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err.find('\x07'), std::string::npos);
  EXPECT_NE(r.err.find("Error: API request failed: Server error 502: bad gateway\xEF\xBF\xBD"), std::string::npos);
  // The filler is cut short, keeping the whole message under 1300 bytes.
  EXPECT_LT(r.err.size(), 1300u);

  StubResponse sneaky;
  // The correction names carry a comma, a line feed with an escape sequence, and double quotes,
  // each of which could break a CSV row or the terminal.
  sneaky.body = calculate_answer(3, R"(["a,b", "line\nbreak\u001b[31m", "say \"hi\""])");
  stub.on("/v1/calculate", sneaky);
  r = run({"--online", "-o", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // In CSV the names are joined with semicolons, control characters become U+FFFD, and the field
  // is quoted with its inner quotes doubled, so the row stays on one line.
  EXPECT_NE(r.out.find("\nml_corrections,\"a,b;line\xEF\xBF\xBD" "break\xEF\xBF\xBD[31m;say \"\"hi\"\"\",\n"),
            std::string::npos)
      << r.out;
  r = run({"--online"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The table output replaces the same characters. JSON keeps the original text and relies on JSON
  // escaping instead.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_NE(r.out.find("║   • line\xEF\xBF\xBD" "break\xEF\xBF\xBD[31m"), std::string::npos) << r.out;
  r = run({"--online", "-o", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(R"("line\nbreak\u001b[31m")"), std::string::npos) << "JSON keeps the text, escaped";
}

// This home has no consent on record and the terms cannot be fetched. The trajectory command shows
// the banner and a warning, does not prompt, and still sends its request.
TEST(OnlineConsent, UnreachableTermsWarnAndSendAnyway) {
  TempHome home;
  StubService stub;
  StubResponse answer;
  answer.body = calculate_answer(2);
  stub.on("/v1/calculate", answer);
  const RunResult r = run_orvane(home, trajectory(stub.url(), {"--online"}), offline_terms());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("TERMS OF SERVICE ACCEPTANCE REQUIRED"), std::string::npos);
  EXPECT_NE(r.err.find("\nWarning: Could not verify TOS acceptance: Failed to fetch Terms of Service: "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("\nProceeding with online mode...\n"), std::string::npos);
  EXPECT_EQ(r.err.find("Do you accept"), std::string::npos);
  EXPECT_EQ(stub.request_count("/v1/calculate"), 1u);
  EXPECT_NE(r.out.find("TRAJECTORY RESULTS (API/ML)"), std::string::npos);
  // No question was asked, so no consent file is written.
  EXPECT_FALSE(fs::exists(home.path() / ".orvane" / "tos.json")) << "nothing was asked, nothing recorded";
}

// A record with accepted set to false counts as no consent, so --compare shows the banner again.
TEST(OnlineConsent, RecordedRefusalAsksAgain) {
  TempHome home;
  fs::create_directories(home.path() / ".orvane");
  std::ofstream(home.path() / ".orvane" / "tos.json")
      << R"({"accepted": false, "accepted_version": "2026-01-26", "accepted_at": "1", "terms_hash": "1"})";
  StubService stub;
  const RunResult r = run_orvane(home, trajectory(stub.url(), {"--compare"}), offline_terms());
  EXPECT_NE(r.err.find("TERMS OF SERVICE ACCEPTANCE REQUIRED"), std::string::npos) << r.err;
}

TEST(OnlineAddress, PlainHttpToAnotherHostIsWarnedAbout) {
  TempHome home;
  accept_terms(home);
  RunOptions options = offline_terms();
  // Plain http also goes through a proxy at a closed port, so the run fails at once. Only the
  // warning, which comes first on standard error, is checked.
  options.extra_env["HTTP_PROXY"] = "http://127.0.0.1:" + std::to_string(closed_local_port());
  const RunResult r = run_orvane(home, trajectory("http://service.example.invalid", {"--online"}), options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Warning: http://service.example.invalid is a plain http:// address", 0), 0u) << r.err;
}

// ---- true-velocity, one observation ----

std::vector<std::string> true_velocity(const std::string& api_url, std::vector<std::string> extra) {
  // The --range value is element 12 of this vector. FailuresAndFallbacks overwrites it by that
  // index, so these flags must keep their order.
  std::vector<std::string> args = {"true-velocity", "-b", "0.243", "--drag-model", "g7", "-m", "175", "-d",
                                   "0.308", "--measured-drop", "5", "--range", "600", "--api-url", api_url};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// A complete service answer. Its adjustment field is what the metric run reports, converted (see
// AnswerOfTheService).
constexpr const char* kTruingAnswer =
    R"({"effective_velocity_fps": 2580.5, "velocity_adjustment_fps": -19.5, "confidence": "high",
        "iterations": 9, "final_error_mil": 0.004, "calculated_drop_mil": 4.996, "note": "ok"})";

class OnlineTruing : public ConsentedService {
 protected:
  void SetUp() override {
    ConsentedService::SetUp();
    answer("/v1/true-velocity", kTruingAnswer);
  }
  RunResult run(std::vector<std::string> extra) { return run_orvane(home, true_velocity(stub.url(), extra), options); }
};

TEST_F(OnlineTruing, AnswerOfTheService) {
  RunResult r = run({});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Calculating effective velocity via API...\n");
  EXPECT_NE(r.out.find("║  Effective Muzzle Velocity:   2580.5  fps                 ║\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("║  Adjustment from Chrono:       -19.5  fps                 ║\n"), std::string::npos);
  // No chrono velocity is typed, so no percentage row is printed. With the table download off,
  // there is no BC5D line either.
  EXPECT_EQ(r.out.find("Adjustment Percentage"), std::string::npos);
  EXPECT_EQ(r.out.find("BC5D Table"), std::string::npos);
  const auto requests = stub.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  // The request is a JSON POST in imperial units, with a default for every field not typed.
  EXPECT_EQ(requests[0].body,
            R"({"measured_drop_mil":5.0,"range_yd":600.0,"bc":0.243,"drag_model":"G7","weight_gr":175.0,)"
            R"("caliber":0.308,"zero_range_yd":100.0,"altitude_ft":0.0,"temperature_f":59.0,)"
            R"("pressure_inhg":29.92,"humidity":50.0,"sight_height_in":2.0,"use_bc_enhancement":true})");

  r = run({"--units", "metric", "--chrono-velocity", "800", "-o", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string body = stub.requests().back().body;
  // Metric inputs are converted before sending. A 100 m zero becomes 109.36 yd, and a chrono of
  // 800 m/s becomes 2624.67 fps (800 / 0.3048).
  EXPECT_NE(body.find(R"("zero_range_yd":109.36132983377078,"chrono_velocity_fps":2624.6719160104985,)"),
            std::string::npos)
      << body;
  // The default temperature is still sent as 59 °F in metric mode.
  EXPECT_NE(body.find(R"("temperature_f":59.0,)"), std::string::npos) << body;
  // The reported adjustment is the service's -19.5 fps in m/s (19.5 × 0.3048 = 5.9436). It is not
  // the gap between the answer and the typed chrono velocity, which would be about -13.46 m/s.
  EXPECT_NE(r.out.find(R"("velocity_adjustment": -5.9436)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("used_bc_table": false)"), std::string::npos);
}

TEST_F(OnlineTruing, FailuresAndFallbacks) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_local_port());
  // Truing words a refused connection as an API Error, and its hint names both --offline and
  // --offline-fallback.
  RunResult r = run_orvane(home, true_velocity(closed, {}), options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Calculating effective velocity via API...\nAPI Error: Network error: Connection refused\n"
                   "Hint: Use --offline for local calculation or --offline-fallback for automatic fallback\n");

  r = run_orvane(home, true_velocity(closed, {"--offline-fallback"}), options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Calculating effective velocity via API...\n"
                   "Warning: API request failed: Network error: Connection refused\n"
                   "Falling back to local calculation...\n\n");
  EXPECT_NE(r.out.find("VELOCITY TRUING RESULTS"), std::string::npos);

  std::vector<std::string> unreachable = true_velocity(closed, {"--offline-fallback"});
  unreachable[12] = "5000";  // --range 5000: the local drop model cannot reach it
  // When the local fall-back fails too, both failures are reported and the status is 1.
  r = run_orvane(home, unreachable, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Falling back to local calculation...\n\n"
                       "Error: Fallback calculation also failed: Trajectory didn't reach target range\n"),
            std::string::npos)
      << r.err;

  StubResponse malformed;
  // iterations must be an integer, so 2.5 fails the parse and the message names the offending
  // value.
  malformed.body = R"({"effective_velocity_fps": 1, "iterations": 2.5})";
  stub.on("/v1/true-velocity", malformed);
  r = run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("API Error: Invalid response: JSON parse error: invalid type: floating point `2.5`, "
                       "expected i32"),
            std::string::npos)
      << r.err;
}

TEST_F(OnlineTruing, ServiceConfidenceInCsv) {
  StubResponse answer;
  // The confidence text holds a comma and a line feed, to exercise CSV quoting.
  answer.body = R"({"effective_velocity_fps": 2580.5, "confidence": "high,\nfake,row", "iterations": 9,
                    "final_error_mil": 0.004, "calculated_drop_mil": 4.996})";
  stub.on("/v1/true-velocity", answer);
  const RunResult r = run({"-o", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The answer has no adjustment and no chrono velocity is typed, so both adjustment columns are
  // left empty. The confidence is quoted, with its line feed replaced by U+FFFD.
  EXPECT_EQ(r.out, "effective_velocity,unit,adjustment,adjustment_pct,confidence,iterations,final_error_mil,"
                   "calculated_drop_mil,used_bc_table\n"
                   "2580.5,fps,,,\"high,\xEF\xBF\xBD" "fake,row\",9,0.0040,5.00,false\n");
}

// Unlike trajectory, truing stops when the terms cannot be fetched, even with --offline-fallback,
// and sends nothing to the service.
TEST(OnlineTruingConsent, AFailedCheckEndsTheCommand) {
  TempHome home;
  StubService stub;
  for (const bool fallback : {false, true}) {
    SCOPED_TRACE(fallback);
    const RunResult r = run_orvane(
        home, true_velocity(stub.url(), fallback ? std::vector<std::string>{"--offline-fallback"}
                                                 : std::vector<std::string>{}),
        offline_terms());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\nError: \"Failed to fetch Terms of Service: "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Checked after both passes: neither one reached the service.
  EXPECT_TRUE(stub.requests().empty());
}

// ---- BC5D table downloads ----

// A .308 BC5D table whose multiplier rises with the current velocity from
// `base` (0.9 + v / 30000 by default).
std::string bc5d_table(float base = 0.9f) {
  GridSpec grid;
  // Four axes, but only the last one (500, 1500 and 3000) feeds the values. Every cell for a given
  // velocity holds the same multiplier: 0.9167, 0.95 and 1.0 with the default base.
  grid.axes = {{{150.0f, 200.0f}, {0.2f, 0.5f}, {2500.0f, 3000.0f}, {500.0f, 1500.0f, 3000.0f}}};
  grid.drag_types = 2;
  // The callback's last index picks the velocity on the fourth axis; the other indices are
  // ignored.
  grid.fill([&](std::size_t, std::size_t, std::size_t, std::size_t, std::size_t v) {
    return base + grid.axes[3][v] / 30000.0f;
  });
  // "Served" is the table's label, which the load message shows as "API Served".
  return bc5d_file_bytes(grid, 0.308f, "Served");
}

// CRC-32 as the manifest writes it.
std::string crc_hex(const std::string& bytes) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(bc_table_files_detail::crc_of(bytes)));
  return text;
}

class Bc5dDownloads : public ::testing::Test {
 protected:
  TempHome home;
  StubService stub;
  std::string table = bc5d_table();
  // The download cache inside the temporary home; the tests check its mode and which files it
  // holds.
  fs::path cache = home.path() / ".cache" / "orvane-engine" / "bc5d";

  // Publishes a manifest with one entry, for caliber key 308, naming the file, its size and its
  // checksum, and serves the bytes under that file name. The crc argument can differ from the
  // bytes, to test rejection.
  void serve(const std::string& file, const std::string& bytes, const std::string& crc) {
    StubResponse manifest;
    manifest.body = R"({"version": "1", "tables": {"308": {"file": ")" + file + R"(", "size": )" +
                    std::to_string(bytes.size()) + R"(, "crc32": ")" + crc + R"("}}})";
    stub.on("/bc5d/manifest.json", manifest);
    StubResponse body;
    body.body = bytes;
    stub.on("/bc5d/" + file, body);
  }
  std::string url() const { return stub.url() + "/bc5d/"; }
  // Runs without the online environment or a consent record; the downloads below succeed without
  // either.
  RunResult run(std::vector<std::string> args) { return run_orvane(home, args); }
  std::vector<std::string> shot(std::vector<std::string> extra) {
    std::vector<std::string> args = {"trajectory"};
    args.insert(args.end(), kRifle.begin(), kRifle.end());
    // The table URL ends in a slash, and the manifest and table names are requested under it.
    args.insert(args.end(), {"--bc-table-url", url()});
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

TEST_F(Bc5dDownloads, TrajectoryDownloadsOnceAndCorrectsLikeADirectory) {
  serve("bc5d_308.bin", table, crc_hex(table));
  RunResult first = run(shot({"--bc-table-auto", "-o", "json"}));
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err.rfind("Downloading BC5D table: bc5d_308.bin...\nDownloaded bc5d_308.bin (" +
                                std::to_string(table.size()) + " bytes)\nBC5D Table: Loaded caliber 0.308 (v2, API Served, ",
                            0),
            0u)
      << first.err;
  struct stat status {};
  ASSERT_EQ(::stat(cache.c_str(), &status), 0);
  // The cache directory is created with owner-only permissions.
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // The same table from a directory gives the same trajectory.
  fs::create_directories(home.path() / "tables");
  std::ofstream(home.path() / "tables" / "bc5d_308.bin", std::ios::binary) << table;
  const RunResult from_directory = run(shot({"--bc-table-dir", "tables", "-o", "json"}));
  // The same table read from a directory gives identical JSON, so a downloaded table is applied
  // exactly like a local one.
  EXPECT_EQ(first.out, from_directory.out);

  const RunResult cached = run(shot({"--bc-table-auto"}));
  ASSERT_EQ(cached.status, 0);
  EXPECT_EQ(cached.err.find("Downloading"), std::string::npos) << cached.err;
  // Each --bc-table-auto run fetches the manifest again, but a cached table is not downloaded
  // twice: two manifest fetches, one table fetch.
  EXPECT_EQ(stub.request_count("/bc5d/manifest.json"), 2u);
  EXPECT_EQ(stub.request_count("/bc5d/bc5d_308.bin"), 1u);

  const RunResult refreshed = run(shot({"--bc-table-auto", "--bc-table-refresh"}));
  EXPECT_NE(refreshed.err.find("Downloading BC5D table: bc5d_308.bin...\n"), std::string::npos);
  // --bc-table-refresh downloads the table even though it is already cached.
  EXPECT_EQ(stub.request_count("/bc5d/bc5d_308.bin"), 2u);

  // A directory given as well: nothing is downloaded.
  run(shot({"--bc-table-auto", "--bc-table-refresh", "--bc-table-dir", "tables"}));
  EXPECT_EQ(stub.request_count("/bc5d/bc5d_308.bin"), 2u);
  // With a directory given, the table is not downloaded, yet the manifest is still fetched,
  // bringing its count to three.
  EXPECT_EQ(stub.request_count("/bc5d/manifest.json"), 3u);

  // A correction table that loads wins; the download still takes place.
  GridSpec bccr;
  // A correction table whose every value is 1.0.
  bccr.axes = {{{0.2f, 0.5f}, {150.0f, 200.0f}, {1.0f, 1.5f}, {500.0f, 3000.0f}}};
  bccr.fill([](std::size_t, std::size_t, std::size_t, std::size_t, std::size_t) { return 1.0f; });
  std::ofstream(home.path() / "bccr.bin", std::ios::binary) << bccr_file_bytes(bccr);
  const RunResult with_bccr = run(shot({"--bc-table-auto", "--bc-table-refresh", "--bc-table", "bccr.bin"}));
  EXPECT_NE(with_bccr.err.find("BC Table: Loaded bccr.bin"), std::string::npos) << with_bccr.err;
  EXPECT_NE(with_bccr.err.find("Downloaded bc5d_308.bin"), std::string::npos);
  // Once the correction table loads, the downloaded BC5D table is not applied: its load line is
  // missing although the download happened.
  EXPECT_EQ(with_bccr.err.find("BC5D Table:"), std::string::npos);
}

TEST_F(Bc5dDownloads, FailuresOnlyWarn) {
  // No manifest is served yet, so the stub answers 404. The run warns on two lines and still
  // prints the trajectory with status 0.
  RunResult r = run(shot({"--bc-table-auto"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Warning: Network error: http status: 404\n         Continuing without BC5D correction table.\n");
  EXPECT_NE(r.out.find("TRAJECTORY RESULTS"), std::string::npos);

  // The manifest's checksum does not match the bytes, so the download is refused and nothing is
  // stored in the cache.
  serve("bc5d_308.bin", table, "00000000");
  r = run(shot({"--bc-table-auto"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Downloading BC5D table: bc5d_308.bin...\nWarning: Checksum mismatch: expected 00000000, got " +
                       crc_hex(table) + "\n         Continuing without BC5D correction table.\n");
  EXPECT_FALSE(fs::exists(cache / "bc5d_308.bin"));

  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_local_port());
  // A command with neither velocity nor BC still reaches the download step, and a refused
  // connection there is only a warning.
  r = run_orvane(home, {"trajectory", "-m", "175", "-d", "0.308", "--bc-table-auto", "--bc-table-url", closed});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Warning: Network error: Connection failed: Connection refused\n"
                   "         Continuing without BC5D correction table.\n");
}

TEST_F(Bc5dDownloads, OnlyTheVerifiedFileIsRead) {
  // An older download under the plain name holds another table; the
  // manifest now names the padded spelling of the same key.
  fs::create_directories(cache);
  // A stale table with base 0.7, whose muzzle correction at 2600 fps would read 0.7867.
  std::ofstream(cache / "bc5d_308.bin", std::ios::binary) << bc5d_table(0.7f);
  serve("bc5d_0308.bin", table, crc_hex(table));
  const RunResult fresh = run(shot({"--bc-table-auto"}));
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_NE(fresh.err.find("Downloaded bc5d_0308.bin"), std::string::npos);
  // 0.9 + 2600 / 30000 rounds to 0.9867, the fresh table's value. The stale table would give
  // 0.7867, so the plain-name file was not read.
  EXPECT_NE(fresh.err.find("BC5D Table: Muzzle correction=0.9867 "), std::string::npos) << fresh.err;

  // A verified file that is no table is not replaced by the older one.
  const std::string garbage = "not a BC5D table at all";
  serve("bc5d_0308.bin", garbage, crc_hex(garbage));
  // The garbage passes the checksum but cannot be loaded. The run continues with no BC5D table
  // rather than turning to the stale plain-name file.
  const RunResult broken = run(shot({"--bc-table-auto", "--bc-table-refresh"}));
  ASSERT_EQ(broken.status, 0) << broken.err;
  EXPECT_EQ(broken.err.find("BC5D Table: Loaded"), std::string::npos) << broken.err;
  EXPECT_EQ(broken.err.find("Muzzle correction"), std::string::npos) << broken.err;

  // A manifest entry that names a file of another caliber is refused.
  serve("bc5d_338.bin", table, crc_hex(table));
  const RunResult misnamed = run(shot({"--bc-table-auto"}));
  EXPECT_NE(misnamed.err.find("Warning: Manifest parse error: File 'bc5d_338.bin' for caliber 308 is not a table "
                              "name of that caliber"),
            std::string::npos)
      << misnamed.err;
  // A wrongly named entry is refused from the manifest alone, before anything is downloaded.
  EXPECT_EQ(stub.request_count("/bc5d/bc5d_338.bin"), 0u);
}

// true-velocity runs with --offline, so only the table download ever reaches the stub.
TEST_F(Bc5dDownloads, TrueVelocitySegmentsFromADirectoryOrADownload) {
  fs::create_directories(home.path() / "tables");
  std::ofstream(home.path() / "tables" / "bc5d_308.bin", std::ios::binary) << table;
  serve("bc5d_308.bin", table, crc_hex(table));
  const std::vector<std::string> base = {"true-velocity", "-b", "0.243", "--drag-model", "g7", "-m", "175",
                                         "-d", "0.308", "--measured-drop", "5", "--range", "600", "--offline",
                                         "--bc-table-url", url(), "-o", "json"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  };
  const RunResult plain = with({});
  const RunResult from_directory = with({"--bc-table-dir", "tables"});
  ASSERT_EQ(from_directory.status, 0) << from_directory.err;
  // The directory's table becomes 28 velocity segments and changes the result compared with the
  // run without a table.
  EXPECT_NE(from_directory.err.find("BC5D Table: Generated 28 velocity-dependent BC segments\n"), std::string::npos)
      << from_directory.err;
  EXPECT_NE(from_directory.out.find(R"("used_bc_table": true)"), std::string::npos);
  EXPECT_NE(from_directory.out, plain.out);
  EXPECT_TRUE(stub.requests().empty()) << "nothing is downloaded";

  const RunResult downloaded = with({"--bc-table-auto"});
  ASSERT_EQ(downloaded.status, 0) << downloaded.err;
  EXPECT_NE(downloaded.err.find("Downloaded bc5d_308.bin"), std::string::npos);
  // The downloaded table gives JSON identical to the directory's.
  EXPECT_EQ(downloaded.out, from_directory.out);

  const RunResult both = with({"--bc-table-auto", "--bc-table-dir", "tables"});
  EXPECT_EQ(both.err.find("Downloading"), std::string::npos);
  // With a directory given, truing does not even fetch the manifest, unlike trajectory. The count
  // stays at the single fetch of the downloading run.
  EXPECT_EQ(stub.request_count("/bc5d/manifest.json"), 1u);

  // From here on, the manifest request fails with status 500.
  stub.on("/bc5d/manifest.json", StubResponse{500, {}, "down"});
  const RunResult failed = with({"--bc-table-auto"});
  ASSERT_EQ(failed.status, 0);
  // The failure is only a warning, and the local truing proceeds with used_bc_table false.
  EXPECT_EQ(failed.err.rfind("Warning: Network error: http status: 500\n         Continuing without BC5D correction "
                             "table.\nCalculating effective velocity locally...\n",
                             0),
            0u)
      << failed.err;
  EXPECT_NE(failed.out.find(R"("used_bc_table": false)"), std::string::npos);
}

}  // namespace
}  // namespace orvane::testing
