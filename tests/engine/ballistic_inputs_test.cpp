/*
 * Tests the engine's BallisticInputs record and OrvaneError directly, without running the command.
 * They cover the exact default field values, that clone() gives an equal record whose optional and
 * heap-held fields can then be changed without touching the source, and the display, debug and
 * stream forms of an error.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "engine/cli_api.h"
#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

// Defaults are pinned with exact equality, so changing any default means changing this test. The
// values agree with each other: 0.00762 m is 0.3 in, and 0.01 kg is 154.3236 grains.
TEST(BallisticInputs, DefaultRecordIsTheDocumentedShot) {
  const BallisticInputs in;
  EXPECT_EQ(in.bc_value, 0.5);
  EXPECT_EQ(in.drag_model, DragModel::G1);
  EXPECT_EQ(in.bullet_mass, 0.01);
  EXPECT_EQ(in.bullet_diameter, 0.00762);
  EXPECT_EQ(in.bullet_length, 0.02885270820745592);
  EXPECT_EQ(in.caliber_inches, 0.3);
  EXPECT_EQ(in.weight_grains, 154.32358352941432);
  EXPECT_EQ(in.muzzle_velocity, 800.0);
  EXPECT_EQ(in.sight_height, 0.05);
  EXPECT_EQ(in.twist_rate, 12.0);
  EXPECT_TRUE(in.twist_right);
  EXPECT_EQ(in.target_distance, 100.0);
  EXPECT_EQ(in.ground_threshold, -100.0);
  EXPECT_EQ(in.sample_interval, 10.0);
  EXPECT_EQ(in.temperature, 15.0);
  EXPECT_EQ(in.pressure, 1013.25);
  EXPECT_EQ(in.humidity, 0.5);
  EXPECT_EQ(in.wind_shear_model, "none");
  EXPECT_EQ(in.powder_reference_temp, 15.0);
  EXPECT_TRUE(in.use_rk4);
  EXPECT_TRUE(in.use_adaptive_rk45);
  // Every optional field starts empty and every feature flag starts off.
  EXPECT_FALSE(in.bullet_type || in.custom_drag_table || in.bc_segments || in.bc_mach_table ||
               in.latitude || in.powder_temp || in.powder_temp_curve);
  EXPECT_FALSE(in.use_bc_segments || in.use_cluster_bc || in.sample_trajectory ||
               in.enable_wind_shear || in.use_powder_sensitivity || in.enable_magnus ||
               in.enable_coriolis || in.enable_spin_drift || in.enable_pitch_damping ||
               in.enable_precession || in.enable_aerodynamic_jump);
  // Pins the numeric values of the drag-model enumerators, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(DragModel::G6), 3);
  EXPECT_EQ(static_cast<int>(DragModel::G7), 4);
  EXPECT_EQ(static_cast<int>(DragModel::G8), 5);
}

// Edits the copy through a plain field, through an optional string and an optional vector, and by
// replacing the drag table. Each check then shows the source unchanged.
TEST(BallisticInputs, CloneSharesNothingWithItsSource) {
  BallisticInputs source = testing::default_inputs();
  source.bullet_type = "vld";
  source.bc_segments = std::vector<BcSegment>{{2000, 3000, 0.5}};
  source.custom_drag_table = DragTable::try_new({0.0, 1.0}, {0.3, 0.4}).value();
  BallisticInputs copy = source.clone();
  // Equality is established first, so any difference found later comes only from the edits to the
  // copy.
  EXPECT_EQ(copy, source);

  copy.muzzle_angle = 0.01;
  copy.bullet_type->append("x");
  copy.bc_segments->front().bc = 0.1;
  copy.custom_drag_table = DragTable::try_new({0.0, 2.0}, {0.3, 0.4}).value();
  EXPECT_EQ(source.muzzle_angle, 0.0);
  EXPECT_EQ(*source.bullet_type, "vld");
  EXPECT_EQ(source.bc_segments->front().bc, 0.5);
  // The source table still has Mach 1.0 at index 1, while the copy's replacement table was built
  // with 2.0.
  EXPECT_EQ(source.custom_drag_table->mach()[1], 1.0);
}

TEST(OrvaneError, DisplayAndDebugForms) {
  struct Case {
    const char* message;
    const char* debug;
  };
  // display() returns the message as it is. debug() wraps it in quotes and escapes quotes,
  // newlines and backslashes; the raw strings show the escapes literally. An empty message still
  // gets the wrapper.
  const Case cases[] = {
      {"No trajectory points generated",
       R"(OrvaneError { message: "No trajectory points generated" })"},
      {"", R"(OrvaneError { message: "" })"},
      {"say \"hi\"\nback\\slash", R"(OrvaneError { message: "say \"hi\"\nback\\slash" })"},
  };
  for (const Case& c : cases) {
    const OrvaneError e = OrvaneError::from(c.message);
    EXPECT_EQ(e.display(), c.message);
    EXPECT_EQ(e.debug(), c.debug);
    std::ostringstream shown;
    // Streaming an error gives the display form, not the debug form.
    shown << e;
    EXPECT_EQ(shown.str(), c.message);
  }
  // The alternate debug form puts the field on its own line, indented four spaces, with a trailing
  // comma.
  EXPECT_EQ(OrvaneError::from("a").debug_alternate(), "OrvaneError {\n    message: \"a\",\n}");
}

}  // namespace
}  // namespace orvane::engine
