/*
 * Tests ProfileData's JSON form: the exact text written, round trips, defaults filled in on
 * reading, the object and array input forms, error texts with their line and column, and the
 * search for non-finite numbers. minimal_profile sets the required fields plus created.
 * full_profile adds every optional field with values that stress formatting: negatives, zero, a
 * tiny number, quotes and a newline in text, and a fractional list entry. Reading and writing are
 * checked against each other, and against literal JSON in both directions.
 */
#include "profiles/profile_data.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace orvane::profiles {
namespace {

ProfileData minimal_profile() {
  ProfileData p;
  p.name = "p1";
  p.velocity = 2800.0;
  p.bc = 0.5;
  p.mass = 168.0;
  p.diameter = 0.308;
  p.drag_model = "G1";
  p.created = "1700000000";
  return p;
}

// bullet_name holds a quote and a newline so escaping is exercised. altitude 1e-7 and 600.25 must
// survive writing and reading unchanged.
ProfileData full_profile() {
  ProfileData p = minimal_profile();
  p.twist_rate = 10.0;
  p.sight_height = 1.5;
  p.zero_distance = 100.0;
  p.units = "metric";
  p.temperature = -4.5;
  p.pressure = 1013.25;
  p.humidity = 0.0;
  p.altitude = 1e-7;
  p.bullet_name = "SMK \"175\"\n";
  p.wind_speed = 3.0;
  p.wind_direction = 90.0;
  p.shooting_angle = -5.0;
  p.auto_zero = 200.0;
  p.twist_right = false;
  p.use_bc_segments = true;
  p.bullet_length = 1.24;
  p.bc_segments = std::vector<ProfileBcSegment>{{0.5, 800.0}, {0.45, 600.25}};
  p.drag_curve = std::vector<ProfileDragPoint>{{0.5, 0.25}, {1.0, 0.4}};
  return p;
}

// Fields up to created are always written, with null for absent optionals. Units and atmosphere
// take imperial defaults of 59.0, 29.92, 50.0 and 0.0. Whole numbers are written with ".0", the
// indent is two spaces and there is no final newline.
TEST(ProfileJson, WritesDeclaredOrderWithNullsForEarlyOptionals) {
  EXPECT_EQ(profile_to_json(minimal_profile()),
            "{\n"
            "  \"name\": \"p1\",\n"
            "  \"velocity\": 2800.0,\n"
            "  \"bc\": 0.5,\n"
            "  \"mass\": 168.0,\n"
            "  \"diameter\": 0.308,\n"
            "  \"drag_model\": \"G1\",\n"
            "  \"twist_rate\": null,\n"
            "  \"sight_height\": null,\n"
            "  \"zero_distance\": null,\n"
            "  \"units\": \"imperial\",\n"
            "  \"temperature\": 59.0,\n"
            "  \"pressure\": 29.92,\n"
            "  \"humidity\": 50.0,\n"
            "  \"altitude\": 0.0,\n"
            "  \"bullet_name\": null,\n"
            "  \"created\": \"1700000000\"\n"
            "}");
}

// Optionals after created appear only when set. An empty list is still written as [], while the
// unset shooting_angle has no key at all.
TEST(ProfileJson, WritesListsAndLaterOptionalsOnlyWhenPresent) {
  ProfileData p = minimal_profile();
  p.wind_speed = 5.0;
  p.bc_segments = std::vector<ProfileBcSegment>{{0.5, 800.0}};
  p.drag_curve = std::vector<ProfileDragPoint>{};
  const std::string text = profile_to_json(p);
  EXPECT_NE(text.find("  \"created\": \"1700000000\",\n  \"wind_speed\": 5.0,\n  \"bc_segments\": [\n"
                      "    {\n      \"bc\": 0.5,\n      \"velocity_mps\": 800.0\n    }\n  ],\n"
                      "  \"drag_curve\": []\n}"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("shooting_angle"), std::string::npos);
}

TEST(ProfileJson, RoundTripsEveryField) {
  for (const ProfileData& p : {minimal_profile(), full_profile()}) {
    auto back = profile_from_json(profile_to_json(p));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, p);
  }
}

// Keys may come in any order, and unknown keys are ignored even when repeated, unlike known ones.
// null reads as absent for optionals, so wind_speed is not written back.
TEST(ProfileJson, ReadsAnyKeyOrderIgnoresUnknownKeysAndNullOptionals) {
  auto p = profile_from_json(R"({"comment": {"x": [1, 2]}, "drag_model": "G7", "diameter": 0.308,
      "mass": 168, "bc": 0.5, "velocity": 2800, "name": "p", "wind_speed": null,
      "bc_segments": null, "twist_rate": null, "comment": 5})");
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->velocity, 2800.0);
  EXPECT_EQ(p->drag_model, "G7");
  EXPECT_EQ(p->units, "imperial");
  EXPECT_EQ(p->temperature, 59.0);
  EXPECT_EQ(p->pressure, 29.92);
  EXPECT_EQ(p->humidity, 50.0);
  EXPECT_EQ(p->altitude, 0.0);
  EXPECT_FALSE(p->wind_speed.has_value());
  EXPECT_FALSE(p->bc_segments.has_value());
  EXPECT_EQ(profile_to_json(*p).find("wind_speed"), std::string::npos);
}

// " Metric " is stored as written but still selects the metric defaults of 15.0 and 1013.25.
// Humidity and altitude are the same 50.0 and 0.0 in both systems.
TEST(ProfileJson, MetricRecordWithoutAtmosphereTakesMetricStandardValues) {
  auto p = profile_from_json(R"({"name": "m", "velocity": 800, "bc": 0.3, "mass": 10, "diameter": 7.8,
      "drag_model": "G7", "units": " Metric "})");
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->units, " Metric ");
  EXPECT_EQ(p->temperature, 15.0);
  EXPECT_EQ(p->pressure, 1013.25);
  EXPECT_EQ(p->humidity, 50.0);
  EXPECT_EQ(p->altitude, 0.0);
}

// The array form is positional in declaration order, and the six required values suffice. List
// entries may be [bc, velocity] pairs or objects with any key order and unknown keys.
TEST(ProfileJson, ReadsTheArrayForms) {
  auto p = profile_from_json(R"(["p", 2800, 0.5, 168, 0.308, "G1"])");
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->name, "p");
  EXPECT_EQ(p->units, "imperial");
  EXPECT_FALSE(p->twist_rate.has_value());

  auto with_lists = profile_from_json(R"({"name": "p", "velocity": 1, "bc": 1, "mass": 1, "diameter": 1,
      "drag_model": "G1", "bc_segments": [[0.5, 800], {"velocity_mps": 600, "bc": 0.45, "x": 1}],
      "drag_curve": [[0.5, 0.25]]})");
  ASSERT_TRUE(with_lists.ok()) << with_lists.error();
  EXPECT_EQ(*with_lists->bc_segments, (std::vector<ProfileBcSegment>{{0.5, 800.0}, {0.45, 600.0}}));
  EXPECT_EQ(*with_lists->drag_curve, (std::vector<ProfileDragPoint>{{0.5, 0.25}}));
}

// Columns are 1-based. For example head is 82 characters, so in head + "} x" the brace is column
// 83 and the trailing x is column 85. temperature may not be null even though twist_rate may, and
// a leading BOM is not accepted.
TEST(ProfileJson, RefusedFilesNameTheFaultAndItsPlace) {
  const std::string head = R"({"name": "p", "velocity": 1, "bc": 1, "mass": 1, "diameter": 1, "drag_model": "G1")";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"name": "p", "velocity": 1, "bc": 1, "mass": 1, "diameter": 1})",
       "missing field `drag_model` at line 1 column 63"},
      {R"({"velocity": 1, "mass": 1})", "missing field `name` at line 1 column 26"},
      {R"({"name": "a", "name": "a"})", "duplicate field `name` at line 1 column 20"},
      {"{\"name\": 5}", "invalid type: integer `5`, expected a string at line 1 column 10"},
      {head + ", \"twist_rate\": \"10\"}",
       "invalid type: string \"10\", expected f64 at line 1 column 99"},
      {head + ", \"temperature\": null}", "invalid type: null, expected f64 at line 1 column 100"},
      {head + ", \"twist_right\": 1}", "invalid type: integer `1`, expected a boolean at line 1 column 100"},
      {head + ", \"bc_segments\": [[1, 2, 3]]}",
       "invalid length 3, expected struct ProfileBcSegment with 2 elements at line 1 column 109"},
      {head + ", \"bc_segments\": [{\"bc\": 1}]}", "missing field `velocity_mps` at line 1 column 109"},
      {head + ", \"drag_curve\": [5]}", "invalid type: integer `5`, expected struct ProfileDragPoint at line 1 column 100"},
      {R"(["p", 1, 2])", "invalid length 3, expected struct ProfileData with 25 elements at line 1 column 11"},
      {"5", "invalid type: integer `5`, expected struct ProfileData at line 1 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {head + "} x", "trailing characters at line 1 column 85"},
  };
  for (const auto& [text, message] : cases) {
    auto p = profile_from_json(text);
    ASSERT_FALSE(p.ok()) << text;
    EXPECT_EQ(p.error(), message) << text;
  }
}

// Optionals and list entries are checked as well. A list entry is named by its path, so the second
// segment's velocity reads "bc_segments[1].velocity_mps".
TEST(ProfileJson, FindsNonFiniteNumbers) {
  ProfileData p = full_profile();
  EXPECT_FALSE(first_non_finite_field(p).has_value());
  p.altitude = std::numeric_limits<double>::infinity();
  EXPECT_EQ(first_non_finite_field(p), "altitude");
  p = full_profile();
  p.wind_speed = std::nan("");
  EXPECT_EQ(first_non_finite_field(p), "wind_speed");
  p = full_profile();
  (*p.bc_segments)[1].velocity_mps = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(first_non_finite_field(p), "bc_segments[1].velocity_mps");
}

}  // namespace
}  // namespace orvane::profiles
