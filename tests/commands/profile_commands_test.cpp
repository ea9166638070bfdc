/*
 * Checks the text of profile show and profile list and the record built by profile save, all as
 * pure functions with no store involved. Show output is compared whole. A fixed set of lines
 * always appears, each optional field adds a line only when set, and labels turn metric only when
 * units is exactly "metric". The list pads names to a fixed column, and save keeps typed numbers
 * as entered and leaves unset options absent.
 */
#include "commands/profile/profile_commands.h"

#include <string>

#include <gtest/gtest.h>

namespace orvane::commands {
namespace {

// Sets only the required fields. Temperature, pressure, humidity and altitude then show the
// defaults seen in the box: 59 °F, 29.92 inHg, 50 % and 0 ft.
profiles::ProfileData sample() {
  profiles::ProfileData p;
  p.name = "p1";
  p.velocity = 2800.0;
  p.bc = 0.5;
  p.mass = 168.0;
  p.diameter = 0.308;
  p.drag_model = "G1";
  return p;
}

TEST(ProfileShow, MinimalImperialBox) {
  EXPECT_EQ(render_profile_show(sample()),
            "\n"
            "Profile: p1\n"
            "╔════════════════════════════════════════╗\n"
            "║  Velocity:          2800.0 fps         ║\n"
            "║  BC:                0.5000             ║\n"
            "║  Mass:               168.0 gr          ║\n"
            "║  Diameter:           0.308 in          ║\n"
            "║  Drag model:            G1             ║\n"
            "║  Temperature:         59.0 °F          ║\n"
            "║  Pressure:           29.92 inHg        ║\n"
            "║  Humidity:            50.0%            ║\n"
            "║  Altitude:               0 ft          ║\n"
            "╚════════════════════════════════════════╝\n");
}

// Units "metric" changes only the labels; the numbers print as stored, so 2800.0 becomes m/s. With
// these options the BC line reads "not applicable (CUSTOM)".
TEST(ProfileShow, EveryOptionalLineWithMetricLabels) {
  profiles::ProfileData p = sample();
  p.units = "metric";
  p.twist_rate = 254.0;
  p.sight_height = 50.0;
  p.zero_distance = 100.0;
  p.bullet_name = "SMK 175";
  p.wind_speed = 3.0;
  p.wind_direction = 90.0;
  p.shooting_angle = -5.0;
  p.auto_zero = 200.0;
  p.twist_right = false;
  p.use_bc_segments = true;
  p.bullet_length = 31.5;
  // The bands line shows the row count and the lowest to highest velocity, rounded: 600.4 becomes
  // 600. The drag line shows the first to last Mach.
  p.bc_segments = std::vector<profiles::ProfileBcSegment>{{0.5, 800.0}, {0.45, 600.4}};
  p.drag_curve = std::vector<profiles::ProfileDragPoint>{{0.5, 0.25}, {3.0, 0.4}};
  p.temperature = 15.0;
  p.pressure = 1013.25;
  EXPECT_EQ(render_profile_show(p),
            "\n"
            "Profile: p1\n"
            "╔════════════════════════════════════════╗\n"
            "║  Velocity:          2800.0 m/s         ║\n"
            "║  BC:            not applicable (CUSTOM)║\n"
            "║  Mass:               168.0 g           ║\n"
            "║  Diameter:           0.308 mm          ║\n"
            "║  Drag model:            G1             ║\n"
            "║  Twist rate:         254.0             ║\n"
            "║  Sight height:       50.00 mm          ║\n"
            "║  Zero distance:        100 m           ║\n"
            "║  Bullet:        SMK 175                   ║\n"
            "║  Wind speed:           3.0 m/s         ║\n"
            "║  Wind dir:            90.0°            ║\n"
            "║  Shoot angle:         -5.0°            ║\n"
            "║  Auto-zero:            200 m           ║\n"
            "║  Twist:               Left             ║\n"
            "║  BC segments:      Enabled             ║\n"
            "║  Bullet length:     31.500 mm          ║\n"
            "║  BC bands:      2 rows, 600-800 m/s    ║\n"
            "║  Drag curve:    2 pts, Mach 0.50-3.00  ║\n"
            "║  Temperature:         15.0 °C          ║\n"
            "║  Pressure:         1013.25 hPa         ║\n"
            "║  Humidity:            50.0%            ║\n"
            "║  Altitude:               0 m           ║\n"
            "╚════════════════════════════════════════╝\n");
}

// The units match is case-sensitive, so "Metric" keeps imperial labels. An empty band list leaves
// the lowest at inf and the highest at -inf, which joined by "-" prints as "inf--inf".
TEST(ProfileShow, CapitalisedUnitsUseImperialLabelsAndEmptyBandsShowInfinities) {
  profiles::ProfileData p = sample();
  p.units = "Metric";
  p.bc_segments = std::vector<profiles::ProfileBcSegment>{};
  const std::string text = render_profile_show(p);
  EXPECT_NE(text.find("2800.0 fps"), std::string::npos);
  EXPECT_NE(text.find("║  BC bands:      0 rows, inf--inf m/s   ║\n"), std::string::npos) << text;
}

TEST(ProfileList, TableRowsAndEmptyStore) {
  // An empty store prints a one-line hint instead of a table.
  EXPECT_EQ(render_profile_list({}), "No saved profiles. Use 'orvane profile save <name> ...' to create one.\n");
  profiles::ProfileData wide = sample();
  // A twenty-character name is printed whole rather than cut to the column width.
  wide.name = "twenty-characters-xx";
  EXPECT_EQ(render_profile_list({sample(), wide}),
            "Saved Profiles:\n"
            "┌────────────────────┬────────┬───────┬────────┬──────────┬──────────┐\n"
            "│ Name               │ Vel    │ BC    │ Mass   │ Diameter │ Drag     │\n"
            "├────────────────────┼────────┼───────┼────────┼──────────┼──────────┤\n"
            "│ p1                 │   2800 │ 0.500 │  168.0 │    0.308 │ G1       │\n"
            "│ twenty-characters-xx │   2800 │ 0.500 │  168.0 │    0.308 │ G1       │\n"
            "└────────────────────┴────────┴───────┴────────┴──────────┴──────────┘\n");
}

TEST(ProfileSave, RecordKeepsTheTypedNumbers) {
  ProfileSave save;
  save.name = "m1";
  save.velocity = 850.0;
  save.bc = 0.25;
  save.mass = 10.9;
  save.diameter = 7.82;
  save.drag_model = base::DragModelArg::G7;
  save.humidity = 50.0;
  save.altitude = 0.0;
  save.twist_right = false;
  // The arguments after the unit system are the temperature, the pressure and the created stamp.
  // The enums are stored as text ("metric", "G7"), and unset options stay empty optionals.
  const profiles::ProfileData p = profile_from_save(save, base::UnitSystem::Metric, 15.0, 1013.25, "42");
  EXPECT_EQ(p.units, "metric");
  EXPECT_EQ(p.drag_model, "G7");
  EXPECT_EQ(p.velocity, 850.0);
  EXPECT_EQ(p.temperature, 15.0);
  EXPECT_EQ(p.created, "42");
  EXPECT_EQ(p.twist_right, false);
  EXPECT_FALSE(p.use_bc_segments.has_value());
  EXPECT_FALSE(p.bc_segments.has_value());
  EXPECT_FALSE(p.twist_rate.has_value());
}

}  // namespace
}  // namespace orvane::commands
