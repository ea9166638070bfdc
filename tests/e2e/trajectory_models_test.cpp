// The trajectory command's optional models end to end, each held against
// what physics or the other unit system says rather than against its own
// formulas: the powder-temperature models, zero-day conditions, a custom
// drag table with its domain warning, and the pitch-damping and
// angular-motion sections of the report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_orvane.h"

namespace orvane::testing {
namespace {

constexpr double kMetresPerFoot = 0.3048;
// The speed of sound in the standard atmosphere at 15 °C, m/s.
constexpr double kStandardSpeedOfSoundMps = 340.29;

const std::vector<std::string> kRifle = {"-v", "2600", "-b", "0.243", "--drag-model", "g7",
                                         "-m", "175", "-d", "0.308"};
const std::vector<std::string> kMetricRifle = {"-u", "metric", "-v", "792.48", "-b", "0.243",
                                               "--drag-model", "g7", "-m", "11.33980925",
                                               "-d", "7.8232"};

std::vector<std::string> trajectory(std::vector<std::string> extra,
                                    const std::vector<std::string>& rifle = kRifle) {
  std::vector<std::string> args = {"trajectory"};
  std::size_t start = 0;
  if (rifle.size() > 1 && rifle[0] == "-u") {
    args.insert(args.begin(), {"-u", rifle[1]});
    start = 2;
  }
  args.insert(args.end(), rifle.begin() + static_cast<std::ptrdiff_t>(start), rifle.end());
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

RunResult run_ok(const TempHome& home, const std::vector<std::string>& args) {
  RunResult r = run_orvane(home, args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r;
}

nlohmann::json summary(const TempHome& home, std::vector<std::string> args) {
  args.insert(args.end(), {"-o", "json"});
  const RunResult r = run_ok(home, args);
  return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
}

// The fields of the sample row at `range` of a sampled CSV run.
std::vector<double> sample_row(const std::string& csv, const std::string& range) {
  const std::size_t at = csv.find("\n" + range + ",");
  if (at == std::string::npos) return {};
  std::stringstream line(csv.substr(at + 1, csv.find('\n', at + 1) - at - 1));
  std::vector<double> fields;
  for (std::string field; std::getline(line, field, ',');) fields.push_back(std::stod(field));
  return fields;
}

// ---- The powder-temperature models -----------------------------------------

TEST(TrajectoryModels, HotterPowderIsFasterAndBothUnitSystemsAgree) {
  TempHome home;
  const std::vector<std::string> sampled = {"--max-range", "500", "--sample-trajectory",
                                            "--sample-interval", "91.44", "--full", "-o", "csv"};
  // The linear model moves the stated velocity by 1 fps per °F of air
  // temperature away from the reference --powder-temp (70 °F unless given);
  // a curve is read at the powder temperature.
  const struct {
    std::vector<std::string> model;
    double muzzle_fps;
  } cases[] = {
      {{"--temperature", "100"}, 2600.0},  // the model is off: the air alone changes nothing
      {{"--temperature", "100", "--use-powder-sensitivity"}, 2630.0},
      {{"--temperature", "100", "--use-powder-sensitivity", "--powder-temp", "60"}, 2640.0},
      {{"--temperature", "40", "--use-powder-sensitivity", "--powder-temp", "60"}, 2580.0},
      {{"--temperature", "100", "--use-powder-sensitivity", "--powder-temp-sensitivity", "2",
        "--powder-temp", "60"},
       2680.0},
      {{"--temperature", "40", "--powder-temp-curve", "40:2550,100:2650", "--powder-temp", "85"},
       2625.0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> extra = c.model;
    extra.insert(extra.end(), sampled.begin(), sampled.end());
    const RunResult r = run_ok(home, trajectory(extra));
    const std::vector<double> muzzle = sample_row(r.out, "0.00");
    ASSERT_EQ(muzzle.size(), 6u) << r.out;
    EXPECT_DOUBLE_EQ(muzzle[3], c.muzzle_fps) << ::testing::PrintToString(c.model);
  }

  // The same shot typed in metric units flies the same path: 100 °F is
  // 37.78 °C, 60 °F 15.56 °C, 29.92 inHg 1013.21 hPa, and the default slope
  // of 1 fps/°F is 0.54864 m/s/°C.
  const std::vector<std::string> imperial_shot = {
      "--temperature", "100", "--pressure", "29.92", "--use-powder-sensitivity", "--powder-temp", "60",
      "--sight-height", "2", "--bore-height", "5", "--max-range", "500", "--ignore-ground-impact"};
  const std::vector<std::string> metric_shot = {
      "--temperature", "37.77777777777778", "--pressure", "1013.207888", "--use-powder-sensitivity",
      "--powder-temp", "15.555555555555555", "--sight-height", "50.8", "--bore-height", "1.524",
      "--max-range", "457.2", "--ignore-ground-impact"};
  const nlohmann::json imperial = summary(home, trajectory(imperial_shot));
  const nlohmann::json metric = summary(home, trajectory(metric_shot, kMetricRifle));
  ASSERT_TRUE(imperial.contains("impact_velocity") && metric.contains("impact_velocity"));
  const double imperial_impact_mps = imperial["impact_velocity"].get<double>() * kMetresPerFoot;
  EXPECT_NEAR(metric["impact_velocity"].get<double>(), imperial_impact_mps, imperial_impact_mps * 1e-6);
  EXPECT_NEAR(metric["time_of_flight"].get<double>(), imperial["time_of_flight"].get<double>(), 1e-6);
  EXPECT_NEAR(metric["max_range"].get<double>(), 457.2, 0.01);
  // And the powder model reached the metric solve too: it is faster than
  // the same shot without the model.
  std::vector<std::string> metric_without = metric_shot;
  std::erase(metric_without, "--use-powder-sensitivity");
  EXPECT_GT(metric["impact_velocity"].get<double>(),
            summary(home, trajectory(metric_without, kMetricRifle))["impact_velocity"].get<double>());
}

// ---- Zero-day conditions ------------------------------------------------------

TEST(TrajectoryModels, ZeroDayConditionsMoveTheImpactAtTheZeroTheWayTheAirDoes) {
  // Zeroed at 300 yd and shot on a 90 °F day at 29.92 inHg. Zeroed in
  // denser air (colder, or higher pressure) the rifle was given more
  // elevation, so today it prints high at 300 yd; zeroed in thinner air it
  // prints low. Zero-day values equal to today's change nothing.
  TempHome home;
  auto drop_at_zero_in = [&](std::vector<std::string> zero_day) {
    zero_day.insert(zero_day.end(), {"--auto-zero", "300", "--max-range", "300", "--temperature", "90",
                                     "--pressure", "29.92", "--sample-trajectory", "--sample-interval",
                                     "274.32", "--full", "-o", "csv"});
    const RunResult r = run_ok(home, trajectory(zero_day));
    const std::vector<double> row = sample_row(r.out, "300.00");
    EXPECT_EQ(row.size(), 6u) << r.out;
    return row.size() == 6 ? row[1] : NAN;
  };
  const double today = drop_at_zero_in({});
  EXPECT_NEAR(today, 0.0, 0.01);
  EXPECT_EQ(drop_at_zero_in({"--zero-temperature", "90", "--zero-pressure", "29.92"}), today);
  const double cold = drop_at_zero_in({"--zero-temperature", "20"});
  const double thin = drop_at_zero_in({"--zero-pressure", "26"});
  const double dense = drop_at_zero_in({"--zero-pressure", "31"});
  EXPECT_LT(cold, -0.2);
  EXPECT_GT(thin, 0.2);
  EXPECT_LT(dense, -0.05);
  // With the linear powder model a cold zero day was also a slower one: the
  // rifle prints higher still.
  EXPECT_LT(drop_at_zero_in({"--zero-temperature", "20", "--use-powder-sensitivity"}), cold - 0.5);

  // The run says that it zeroed under other conditions.
  const RunResult noted = run_ok(home, trajectory({"--auto-zero", "300", "--zero-pressure", "26"}));
  EXPECT_NE(noted.err.find("Solving zero angle under supplied zero-day conditions"), std::string::npos)
      << noted.err;
}

// ---- A custom drag table ------------------------------------------------------

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(TrajectoryModels, ACustomDragTableFliesAndWarnsWhereTheShotLeavesItsMachRange) {
  TempHome home;
  write_file(home.path() / "narrow.csv", "mach,cd\n1.0,0.45\n1.5,0.38\n2.0,0.33\n");
  write_file(home.path() / "wide.csv", "mach,cd\n0.0,0.30\n1.0,0.45\n1.5,0.38\n3.0,0.30\n");
  write_file(home.path() / "draggy.csv", "mach,cd\n0.0,0.60\n1.0,0.90\n1.5,0.76\n3.0,0.60\n");
  const std::vector<std::string> bullet = {"-v", "2600", "-m", "175", "-d", "0.308"};
  auto shot = [&](const std::string& deck, std::vector<std::string> extra) {
    extra.insert(extra.end(), {"--drag-table", deck, "--max-range", "1000", "--temperature", "59"});
    return trajectory(extra, bullet);
  };

  // 2600 fps leaves the muzzle near Mach 2.33, above the narrow table's 2.0;
  // the warning names the shot's Mach range and the table's.
  const RunResult narrow = run_ok(home, shot("narrow.csv", {}));
  EXPECT_NE(narrow.out.find("TRAJECTORY RESULTS"), std::string::npos);
  const std::string warning = "Warning: shot Mach range [";
  const std::size_t at = narrow.err.find(warning);
  ASSERT_NE(at, std::string::npos) << narrow.err;
  EXPECT_EQ(narrow.err.find(warning, at + 1), std::string::npos) << "warned twice: " << narrow.err;
  double low = 0, high = 0;
  ASSERT_EQ(std::sscanf(narrow.err.c_str() + at + warning.size(), "%lf, %lf", &low, &high), 2) << narrow.err;
  EXPECT_NE(narrow.err.find("] extends beyond the drag table domain [1.00, 2.00]; the nearest tabulated "
                            "Cd is held outside that range (approximate).\n"),
            std::string::npos)
      << narrow.err;
  const double impact_fps = summary(home, shot("narrow.csv", {}))["impact_velocity"].get<double>();
  EXPECT_NEAR(high, 2600 * kMetresPerFoot / kStandardSpeedOfSoundMps, 0.011);
  EXPECT_NEAR(low, impact_fps * kMetresPerFoot / kStandardSpeedOfSoundMps, 0.011);

  // A table that covers the whole flight draws no warning, and the table is
  // what the bullet flies by: twice the drag arrives slower.
  const RunResult wide = run_ok(home, shot("wide.csv", {}));
  EXPECT_EQ(wide.err.find("Warning: shot Mach range"), std::string::npos) << wide.err;
  const double wide_impact = summary(home, shot("wide.csv", {}))["impact_velocity"].get<double>();
  const double draggy_impact = summary(home, shot("draggy.csv", {}))["impact_velocity"].get<double>();
  EXPECT_LT(draggy_impact, wide_impact - 200.0);
}

// ---- Pitch damping and angular motion -------------------------------------

// The text of the table line that starts with `label`, after the label.
std::string table_value(const std::string& table, const std::string& label) {
  const std::size_t at = table.find("║ " + label);
  if (at == std::string::npos) return "";
  const std::size_t start = at + std::string("║ ").size() + label.size();
  return table.substr(start, table.find("║", start) - start);
}

TEST(TrajectoryModels, PitchDampingAndAngularMotionSectionsAppearWhenAskedAndAgreeWithTheFlight) {
  TempHome home;
  const std::vector<std::string> spun = {"--twist-rate", "10", "--bullet-length", "1.24",
                                         "--ignore-ground-impact"};
  auto flight = [&](const std::string& yards, std::vector<std::string> switches) {
    std::vector<std::string> extra = spun;
    extra.insert(extra.end(), {"--max-range", yards});
    extra.insert(extra.end(), switches.begin(), switches.end());
    return trajectory(extra);
  };

  // Neither section, nor their JSON keys, without the switches.
  const RunResult plain = run_ok(home, flight("300", {}));
  EXPECT_EQ(plain.out.find("Pitch Damping"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.out.find("Angular Motion"), std::string::npos) << plain.out;
  const nlohmann::json plain_json = summary(home, flight("300", {}));
  for (const char* key : {"min_pitch_damping", "transonic_mach", "max_yaw_angle", "max_precession_angle",
                          "final_pitch_angle", "final_yaw_angle"})
    EXPECT_FALSE(plain_json.contains(key)) << key;

  // 300 yd stays above Mach 1.2: a smallest damping coefficient but no
  // transonic entry. 1500 yd slows through the transonic band (it lands
  // near 900 fps): it enters below Mach 1.2, and its smallest coefficient is
  // no larger than the supersonic flight's, whose Mach numbers it also met.
  const RunResult supersonic = run_ok(home, flight("300", {"--enable-pitch-damping"}));
  const RunResult transonic = run_ok(home, flight("1500", {"--enable-pitch-damping"}));
  EXPECT_NE(supersonic.out.find("║ Transonic Status:  "), std::string::npos) << supersonic.out;
  EXPECT_EQ(supersonic.out.find("Entered at Mach"), std::string::npos) << supersonic.out;
  EXPECT_EQ(supersonic.out.find("Angular Motion"), std::string::npos) << supersonic.out;
  const double supersonic_min = std::stod(table_value(supersonic.out, "Min Pitch Damping:"));
  const double transonic_min = std::stod(table_value(transonic.out, "Min Pitch Damping:"));
  EXPECT_LE(transonic_min, supersonic_min);
  const nlohmann::json transonic_json = summary(home, flight("1500", {"--enable-pitch-damping"}));
  ASSERT_TRUE(transonic_json.contains("transonic_mach")) << transonic_json.dump();
  EXPECT_LT(transonic_json["impact_velocity"].get<double>() * kMetresPerFoot / kStandardSpeedOfSoundMps, 0.9);
  const double entered = transonic_json["transonic_mach"].get<double>();
  EXPECT_GT(entered, 1.15);
  EXPECT_LT(entered, 1.2);
  EXPECT_NEAR(std::stod(table_value(transonic.out, "Entered at Mach:")), entered, 0.005) << transonic.out;
  // The status word follows the coefficient: -2 or below is stable.
  for (const RunResult* run : {&supersonic, &transonic}) {
    const double coefficient = std::stod(table_value(run->out, "Min Pitch Damping:"));
    const std::string status = table_value(run->out, "Transonic Status:  ");
    const char* expected = coefficient <= -2.0 ? "STABLE" : coefficient <= 0.0 ? "MARGINAL" : "UNSTABLE";
    EXPECT_EQ(status.find(expected), 0u) << status;
  }

  // The angular-motion section: the yaw in degrees is the yaw in radians,
  // and the precession angle and the nutation phase keep growing with the
  // time of flight.
  const RunResult short_spin = run_ok(home, flight("300", {"--enable-precession"}));
  const RunResult long_spin = run_ok(home, flight("1500", {"--enable-precession"}));
  ASSERT_NE(short_spin.out.find("║       Angular Motion Analysis          ║"), std::string::npos)
      << short_spin.out;
  EXPECT_EQ(short_spin.out.find("Pitch Damping"), std::string::npos) << short_spin.out;
  const nlohmann::json spin_json = summary(home, flight("300", {"--enable-precession"}));
  ASSERT_TRUE(spin_json.contains("max_yaw_angle")) << spin_json.dump();
  const double max_yaw_rad = spin_json["max_yaw_angle"].get<double>();
  EXPECT_GT(max_yaw_rad, 0.0);
  EXPECT_LT(max_yaw_rad, 0.05) << "a stable bullet flies nearly nose-on";
  char degrees[32];
  std::snprintf(degrees, sizeof degrees, "(%8.2f°)", max_yaw_rad * 180.0 / std::numbers::pi);
  EXPECT_NE(short_spin.out.find(degrees), std::string::npos) << degrees << "\n" << short_spin.out;
  for (const char* label : {"Max Precession:", "Nutation Phase:"}) {
    const double short_value = std::stod(table_value(short_spin.out, label));
    const double long_value = std::stod(table_value(long_spin.out, label));
    EXPECT_GT(short_value, 0.0) << label;
    EXPECT_GT(long_value, 2.0 * short_value) << label;
  }
}

}  // namespace
}  // namespace orvane::testing
