/*
 * Tests the profile unit converter and the powder-temperature curve parser through their results
 * only. It covers range checks on temperature and pressure in each unit system, defaults when no
 * value is given, and the exact text of refusals. It also covers conversion and sorting of curve
 * points, the first fault a bad curve reports, and the form of the timestamp string.
 */
#include "profiles/unit_converter.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace orvane::profiles {
namespace {

// Each row passes a value, or none, to one of the two resolvers. No value must give the default
// for the unit system (59 F, 15 C, 29.92 inHg, 1013.25 hPa). Bounds such as 392 F or 1100 hPa are
// accepted as given, while 392.5 F or 1100.01 hPa are refused.
TEST(UnitConverter, RangeChecksAcceptBoundsAndGiveDefaults) {
  struct Case {
    bool temperature;
    base::UnitSystem units;
    std::optional<double> value;
    std::optional<double> accepted;  // nothing: refused
  };
  // A NaN temperature is expected to be refused rather than slip through the range check.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {true, base::UnitSystem::Imperial, std::nullopt, 59.0},
      {true, base::UnitSystem::Metric, std::nullopt, 15.0},
      {false, base::UnitSystem::Imperial, std::nullopt, 29.92},
      {false, base::UnitSystem::Metric, std::nullopt, 1013.25},
      {true, base::UnitSystem::Imperial, 392.0, 392.0},
      {true, base::UnitSystem::Imperial, -148.0, -148.0},
      {true, base::UnitSystem::Imperial, 392.5, std::nullopt},
      {true, base::UnitSystem::Metric, 100.0, 100.0},
      {true, base::UnitSystem::Metric, 200.5, std::nullopt},
      {false, base::UnitSystem::Metric, 1100.0, 1100.0},
      {false, base::UnitSystem::Metric, 1100.01, std::nullopt},
      {false, base::UnitSystem::Imperial, 8.0, 8.0},
      {false, base::UnitSystem::Imperial, 7.99, std::nullopt},
      {false, base::UnitSystem::Imperial, 1013.0, std::nullopt},
      {true, base::UnitSystem::Imperial, nan, std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = c.temperature ? UnitConverter::resolve_temperature(c.value, c.units)
                           : UnitConverter::resolve_pressure(c.value, c.units);
    // The streamed value names the failing row, with -1 marking a row that gave no value.
    EXPECT_EQ(r.ok(), c.accepted.has_value()) << (c.value ? *c.value : -1);
    if (r.ok() && c.accepted) {
      // EXPECT_EQ compares doubles exactly, so an accepted value must come back unchanged, not
      // rounded or converted.
      EXPECT_EQ(*r, *c.accepted);
    }
  }
}

// A refusal names the flag, the value as printed, the unit and the rough range. Here 1013 prints
// without decimals, and infinity and NaN print as "inf" and "NaN".
TEST(UnitConverter, RefusalsNameValueUnitAndRange) {
  EXPECT_EQ(UnitConverter::resolve_temperature(392.5, base::UnitSystem::Imperial).error(),
            "--temperature 392.5 F is out of range (expected ~-148..392 F for imperial units)");
  EXPECT_EQ(UnitConverter::resolve_temperature(-150.5, base::UnitSystem::Metric).error(),
            "--temperature -150.5 C is out of range (expected ~-100..200 C for metric units)");
  EXPECT_EQ(UnitConverter::resolve_pressure(1013.0, base::UnitSystem::Imperial).error(),
            "--pressure 1013 inHg is out of range (expected ~8..33 inHg for imperial units)");
  EXPECT_EQ(UnitConverter::resolve_pressure(std::numeric_limits<double>::infinity(), base::UnitSystem::Metric).error(),
            "--pressure inf hPa is out of range (expected ~250..1100 hPa for metric units)");
  EXPECT_EQ(UnitConverter::resolve_temperature(std::nan(""), base::UnitSystem::Imperial).error(),
            "--temperature NaN F is out of range (expected ~-148..392 F for imperial units)");
}

// Imperial points are converted and put in ascending temperature although 70 F came first. 40 F
// becomes (40-32)*5/9 ≈ 4.44 C, and 2750 ft/s becomes 2750*0.3048 = 838.2 m/s.
TEST(PowderCurve, ConvertsImperialAndSortsByTemperature) {
  auto points = parse_powder_temp_curve("70:2800,40:2750", base::UnitSystem::Imperial);
  ASSERT_TRUE(points.ok()) << points.error();
  ASSERT_EQ(points->size(), 2u);
  EXPECT_DOUBLE_EQ((*points)[0].temperature_c, (40.0 - 32.0) * 5.0 / 9.0);
  // EXPECT_DOUBLE_EQ allows a few units in the last place, so the ft/s to m/s product need not be
  // exact.
  EXPECT_DOUBLE_EQ((*points)[0].velocity_mps, 838.2);
  EXPECT_DOUBLE_EQ((*points)[1].temperature_c, (70.0 - 32.0) * 5.0 / 9.0);
  EXPECT_DOUBLE_EQ((*points)[1].velocity_mps, 853.44);

  // Spaces around numbers and separators, and empty items between or after commas, must still
  // parse to the same two points.
  for (const char* text : {"15:820, 30:835", "15:820,30:835,", " 15 : 820 ,,30:835"}) {
    auto metric = parse_powder_temp_curve(text, base::UnitSystem::Metric);
    ASSERT_TRUE(metric.ok()) << text;
    EXPECT_EQ(*metric, (std::vector<engine::PowderCurvePoint>{{15.0, 820.0}, {30.0, 835.0}})) << text;
  }
}

// Each bad curve gives one message, about its first problem. Point numbers count from 1 and
// include empty items, so in "70:2800,,40" the bare "40" is point 3. Text after the first colon is
// taken whole as the velocity, so "2800:5" is the invalid velocity.
TEST(PowderCurve, RefusalsStopAtTheFirstFault) {
  const std::pair<const char*, const char*> cases[] = {
      {"70:2800", "--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got 1)"},
      {"", "--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got 0)"},
      {"70:2800,70:2810", "--powder-temp-curve has duplicate temperatures"},
      {"70-2800,40:2750", "--powder-temp-curve point 1 '70-2800' must be TEMP:VELOCITY"},
      {"70:2800,,40", "--powder-temp-curve point 3 '40' must be TEMP:VELOCITY"},
      {"70:2800:5,40:2750", "invalid velocity '2800:5' in --powder-temp-curve"},
      {"warm:2800,40:2750", "invalid temperature 'warm' in --powder-temp-curve"},
      {"40:0,50:1", "--powder-temp-curve velocity must be positive (got 0)"},
      {"40:-5,50:1", "--powder-temp-curve velocity must be positive (got -5)"},
      {"40:nan,50:1", "--powder-temp-curve velocity must be positive (got NaN)"},
      // A NaN temperature cannot be placed in order: refused as a temperature.
      {"nan:2800,40:2750", "invalid temperature 'nan' in --powder-temp-curve"},
  };
  for (const auto& [text, message] : cases) {
    auto r = parse_powder_temp_curve(text, base::UnitSystem::Imperial);
    // ASSERT ends the test at a row wrongly accepted, so error() is never read from a successful
    // result.
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error(), message) << text;
  }
  // Distinct after conversion unless closer than the machine epsilon.
  EXPECT_TRUE(parse_powder_temp_curve("1:800,1.0000000000001:801", base::UnitSystem::Metric).ok());
}

// The stamp must be all decimal digits with no leading zero, and its value must exceed
// 1,700,000,000.
TEST(Timestamp, IsWholeSecondsSinceTheEpoch) {
  const std::string stamp = timestamp_string();
  ASSERT_FALSE(stamp.empty());
  EXPECT_NE(stamp[0], '0');
  for (char c : stamp) EXPECT_TRUE(c >= '0' && c <= '9') << stamp;
  EXPECT_GT(std::stoll(stamp), 1'700'000'000LL);
}

}  // namespace
}  // namespace orvane::profiles
