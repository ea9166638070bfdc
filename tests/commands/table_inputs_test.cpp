// The shared input rule of the profile-backed table commands, run
// in-process against a temporary home holding saved profiles.
#include "commands/table_inputs.h"

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "profiles/profile_store.h"
#include "support/engine_fixtures.h"

namespace orvane::commands {
namespace {

// Fixture that points HOME at a temporary directory and saves two profiles there. "g7rifle" has G7
// drag, two BC bands and an ascending drag curve. "metric" is in metric units, has a CUSTOM drag
// model, and its drag curve has descending Mach values.
class TableInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // HOME is saved first so TearDown can put it back. It is switched before save_profile runs, so
    // both profiles are written into the temporary home.
    if (const char* old = std::getenv("HOME")) old_home_ = old;
    ::setenv("HOME", home_.path().c_str(), 1);
    profiles::ProfileData g7;
    g7.name = "g7rifle";
    g7.velocity = 2700;
    g7.bc = 0.25;
    g7.mass = 168;
    g7.diameter = 0.308;
    g7.drag_model = "g7";
    g7.sight_height = 1.75;
    // The bands and the curve are not attached by resolve_table_inputs alone;
    // ProfileBandsAndDragCurve adds them in a second step.
    g7.bc_segments = std::vector<profiles::ProfileBcSegment>{{0.26, 800.0}, {0.24, 500.0}};
    g7.drag_curve = std::vector<profiles::ProfileDragPoint>{{0.5, 0.2}, {1.0, 0.4}, {2.0, 0.3}};
    ASSERT_TRUE(profiles::save_profile(g7));
    profiles::ProfileData metric;
    metric.name = "metric";
    metric.units = "metric";
    metric.velocity = 800;
    metric.bc = 0.5;
    metric.mass = 11.34;
    metric.diameter = 7.82;
    metric.drag_model = "CUSTOM";
    metric.temperature = 15;
    metric.pressure = 1013.25;
    // This curve makes add_profile_drag_curve_and_bands fail for the "metric" profile.
    metric.drag_curve = std::vector<profiles::ProfileDragPoint>{{1.0, 0.3}, {0.5, 0.2}};  // not ascending
    ASSERT_TRUE(profiles::save_profile(metric));
  }
  void TearDown() override {
    // Puts back the HOME seen in SetUp.
    if (old_home_) ::setenv("HOME", old_home_->c_str(), 1);
  }

  struct Run {
    base::Result<TableInputs, ProgramError> inputs;
  };
  // Defaults to imperial units, so the values of a metric profile are converted to imperial.
  static Run resolve(TableCommand command, const TableInputOptions& options,
                     base::UnitSystem units = base::UnitSystem::Imperial) {
    return {resolve_table_inputs(command, options, units)};
  }

  testing::TempDir home_;
  std::optional<std::string> old_home_;
};

// The four projectile values a non-stability command needs when no profile is named. Every other
// option stays unset so its default applies.
TableInputOptions projectile() {
  TableInputOptions o;
  o.velocity = 2600;
  o.bc = 0.5;
  o.mass = 175;
  o.diameter = 0.308;
  return o;
}

// The cases follow the order of the checks. Temperature and pressure ranges come first, even
// before an unknown profile. Then profile lookup and name checks, then velocity, BC, mass and
// diameter in turn. When own_message is false, the error prints as a quoted debug string.
TEST_F(TableInputsTest, FailuresInTheirOrder) {
  const struct {
    const char* name;
    TableCommand command;
    TableInputOptions options;
    bool own_message;  // else an error for the entry, printed in its debug form
    std::string printed;
  } cases[] = {
      {"temperature before an unknown profile", TableCommand::Mpbr,
       {.profile = "nope", .temperature = 400, .pressure = 50}, false,
       "Error: \"--temperature 400 F is out of range (expected ~-148..392 F for imperial units)\"\n"},
      {"pressure", TableCommand::Lead, {.pressure = 50}, false,
       "Error: \"--pressure 50 inHg is out of range (expected ~8..33 inHg for imperial units)\"\n"},
      {"unknown profile", TableCommand::ComeUps, {.profile = "nope"}, true,
       "Error: Profile 'nope' not found. Use 'orvane profile list' to see available profiles.\n"},
      {"a path is not a profile name", TableCommand::WindCard, {.profile = "../g7rifle"}, true,
       "Error: Invalid profile name \"../g7rifle\": a profile name must not contain '/' or '\\'\n"},
      {"velocity first of all", TableCommand::RangeTable, {}, true,
       "Error: --velocity is required (or use --profile)\n"},
      {"then the BC", TableCommand::Mpbr, {.velocity = 2600}, true,
       "Error: --bc is required (or use --profile)\n"},
      {"then the mass", TableCommand::Mpbr, {.velocity = 2600, .bc = 0.5}, true,
       "Error: --mass is required (or use --profile)\n"},
      {"then the diameter", TableCommand::Mpbr, {.velocity = 2600, .bc = 0.5, .mass = 175}, true,
       "Error: --diameter is required (or use --profile)\n"},
      {"stability demands only mass and diameter", TableCommand::Stability, {.mass = 175}, true,
       "Error: --diameter is required (or use --profile)\n"},
  };
  // SCOPED_TRACE tags each failure with the case name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Run run = resolve(c.command, c.options);
    ASSERT_FALSE(run.inputs);
    EXPECT_EQ(run.inputs.error().is_own_message(), c.own_message);
    EXPECT_EQ(run.inputs.error().printed(), c.printed);
  }
}

// Only the projectile is typed, so sight height 2.0 in, 59 °F, 29.92 inHg and G1 are the defaults.
TEST_F(TableInputsTest, CommandLineThenProfileThenDefaults) {
  TableInputOptions options = projectile();
  const Run typed = resolve(TableCommand::Mpbr, options);
  ASSERT_TRUE(typed.inputs);
  EXPECT_EQ(typed.inputs->velocity, 2600);
  EXPECT_EQ(typed.inputs->sight_height, 2.0);
  EXPECT_EQ(typed.inputs->temperature, 59.0);
  EXPECT_EQ(typed.inputs->pressure, 29.92);
  EXPECT_EQ(typed.inputs->drag_model, base::DragModelArg::G1);

  // The profile fills what the command line leaves out; its drag model
  // counts only when the velocity is the profile's too.
  const Run saved = resolve(TableCommand::Mpbr, {.profile = "g7rifle", .mass = 150});
  ASSERT_TRUE(saved.inputs);
  EXPECT_EQ(saved.inputs->velocity, 2700);
  EXPECT_EQ(saved.inputs->bc, 0.25);
  EXPECT_EQ(saved.inputs->mass, 150);
  EXPECT_EQ(saved.inputs->sight_height, 1.75);
  EXPECT_EQ(saved.inputs->drag_model, base::DragModelArg::G7);
  EXPECT_FALSE(saved.inputs->bc_segments);
  // A typed velocity drops the profile's G7 back to G1, but the profile's BC still fills in.
  const Run own_velocity = resolve(TableCommand::Mpbr, {.profile = "g7rifle", .velocity = 3000});
  ASSERT_TRUE(own_velocity.inputs);
  EXPECT_EQ(own_velocity.inputs->drag_model, base::DragModelArg::G1);
  EXPECT_EQ(own_velocity.inputs->bc, 0.25);

  // A metric profile arrives in the command line's imperial units; its
  // CUSTOM drag model reads as G1 and its missing sight height as 2 in.
  const Run metric = resolve(TableCommand::WindCard, {.profile = "metric"});
  ASSERT_TRUE(metric.inputs);
  EXPECT_NEAR(metric.inputs->velocity, 800 / 0.3048, 1e-9);
  EXPECT_NEAR(metric.inputs->diameter, 7.82 / 25.4, 1e-12);
  EXPECT_EQ(metric.inputs->drag_model, base::DragModelArg::G1);
  EXPECT_EQ(metric.inputs->sight_height, 2.0);
  // Asked in metric units, the default sight height is 50 and the profile's 15 °C passes through
  // unchanged.
  const Run metric_units =
      resolve(TableCommand::WindCard, {.profile = "metric"}, base::UnitSystem::Metric);
  ASSERT_TRUE(metric_units.inputs);
  EXPECT_EQ(metric_units.inputs->sight_height, 50.0);
  EXPECT_EQ(metric_units.inputs->temperature, 15.0);

  // Stability: the profile's mass and diameter, never its velocity.
  const Run stability = resolve(TableCommand::Stability, {.profile = "g7rifle"});
  ASSERT_TRUE(stability.inputs);
  EXPECT_EQ(stability.inputs->velocity, 2700);
  EXPECT_EQ(stability.inputs->mass, 168);
  const Run metric_stability =
      resolve(TableCommand::Stability, {.profile = "g7rifle"}, base::UnitSystem::Metric);
  ASSERT_TRUE(metric_stability.inputs);
  EXPECT_EQ(metric_stability.inputs->velocity, 823);
}

TEST_F(TableInputsTest, ProfileBandsAndDragCurve) {
  // The profile's bands are attached even though velocity is typed, and the curve becomes a drag
  // table.
  Run run = resolve(TableCommand::ComeUps, {.profile = "g7rifle", .velocity = 3000});
  ASSERT_TRUE(run.inputs);
  EXPECT_TRUE(add_profile_drag_curve_and_bands(*run.inputs));
  ASSERT_TRUE(run.inputs->bc_segments);
  EXPECT_EQ(run.inputs->bc_segments->size(), 2u);
  EXPECT_TRUE(run.inputs->drag_table);

  // The "metric" profile resolves, but adding its descending drag curve fails with an error that
  // prints its own message.
  Run bad = resolve(TableCommand::Lead, {.profile = "metric"});
  ASSERT_TRUE(bad.inputs);
  const auto stop = add_profile_drag_curve_and_bands(*bad.inputs);
  ASSERT_FALSE(stop);
  EXPECT_TRUE(stop.error().is_own_message());
  const std::string err = stop.error().printed();
  // rfind at position 0 returning 0 checks that the error starts with this prefix.
  EXPECT_EQ(err.rfind("Error: saved profile's drag curve is invalid: drag table Mach must strictly "
                      "ascend",
                      0),
            0u)
      << err;

  // Without a profile there is nothing to add: the call succeeds and no drag table is set.
  Run none = resolve(TableCommand::Lead, projectile());
  ASSERT_TRUE(none.inputs);
  EXPECT_TRUE(add_profile_drag_curve_and_bands(*none.inputs));
  EXPECT_FALSE(none.inputs->drag_table);
}

// The sweep's bounds are checked before any solve; a sweep cut short warns
// and goes on.
TEST(TableRanges, RefusesAnEndlessSweepBeforeAnySolve) {
  // table_ranges takes start, end and step. An infinite end is refused up front. 100 to 300 by 100
  // gives three rows, with both ends included.
  auto endless = table_ranges(100, std::numeric_limits<double>::infinity(), 100);
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().printed(), "Error: \"--end must be finite, got inf\"\n");
  auto swept = table_ranges(100, 300, 100);
  ASSERT_TRUE(swept);
  EXPECT_EQ(*swept, (std::vector<double>{100, 200, 300}));
}

}  // namespace
}  // namespace orvane::commands
