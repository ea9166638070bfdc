#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/atmosphere.h"
#include "engine/cli_api.h"
#include "engine/pitch_damping.h"
#include "engine/precession_nutation.h"
#include "engine/spin_drift.h"
#include "engine/stability.h"
#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Stability, MillerFactorIsNothingWithoutADenominator) {
  const double l = 1.24 / 0.308, tw = 10 / 0.308;
  EXPECT_DOUBLE_EQ(stability::miller_stability(175, tw, 0.308, l).value(),
                   30 * 175 / (tw * tw * std::pow(0.308, 3) * l * (1 + l * l)));
  // No twist, or a diameter whose cube underflows: no factor, which is not a
  // factor of 0 (a massless projectile's).
  EXPECT_FALSE(stability::miller_stability(175, 0, 0.308, l).has_value());
  EXPECT_FALSE(stability::miller_stability(175, tw, 1e-120, l).has_value());
  EXPECT_EQ(stability::miller_stability(0, tw, 0.308, l), 0.0);
}

TEST(Stability, CorrectionsForSpeedAndAir) {
  // At the rule's own speed and in standard air nothing is corrected.
  EXPECT_EQ(stability::miller_velocity_correction(2800), 1.0);
  EXPECT_EQ(stability::miller_velocity_correction_for_reports(2800), 1.0);
  EXPECT_EQ(stability::miller_atmosphere_correction(15, 1013.25), 1.0);
  EXPECT_EQ(stability::miller_density_correction(1.225), 1.0);
  // Eight times the speed doubles the factor, in both forms of the cube root
  // (each within rounding: they differ in the last bit for many speeds).
  for (auto [v_fps, want] : {std::pair{350.0, 0.5}, {22400.0, 2.0}}) {
    EXPECT_DOUBLE_EQ(stability::miller_velocity_correction(v_fps), want);
    EXPECT_DOUBLE_EQ(stability::miller_velocity_correction_for_reports(v_fps), want);
  }
  for (double v_fps : {1200.0, 2600.0, 3100.0})
    EXPECT_DOUBLE_EQ(stability::miller_velocity_correction(v_fps),
                     stability::miller_velocity_correction_for_reports(v_fps));
  // Both air forms are the ratio of standard to actual density: from the
  // station's temperature and pressure, or from the density of dry air there.
  for (auto [t_c, p_hpa] : {std::pair{-20.0, 700.0}, {15.0, 900.0}, {35.0, 1050.0}}) {
    const double density = atmosphere::calculate_atmosphere(t_c, p_hpa, 0).first;
    EXPECT_NEAR(stability::miller_atmosphere_correction(t_c, p_hpa) /
                    stability::miller_density_correction(density),
                1.0, 1e-3)
        << t_c << " °C, " << p_hpa << " hPa";
  }
}

TEST(Stability, LengthEstimate) {
  EXPECT_DOUBLE_EQ(stability::estimate_bullet_length_m(0.00762, 0.01), 0.02885270820745592);
  EXPECT_DOUBLE_EQ(stability::estimate_bullet_length_m(0.01, 0.0001), 0.012);  // held at 1.2 cal
  EXPECT_DOUBLE_EQ(stability::estimate_bullet_length_m(0.005, 1.0), 0.0325);   // held at 6.5 cal
  for (auto [d, m] : {std::pair{0.0, 0.01}, {0.00762, -1.0}, {kInf, 0.01}, {0.00762, kNaN}})
    EXPECT_EQ(stability::estimate_bullet_length_m(d, m), 0.0);
}

TEST(Stability, DefaultTwist) {
  EXPECT_NEAR(stability::default_twist_inches(0.00762, 0.01, 800), 11.40, 0.005);
  for (auto [d, m, v] : {std::tuple{0.0, 0.01, 800.0}, {0.00762, -0.01, 800.0},
                         {0.00762, 0.01, kInf}, {kNaN, 0.01, 800.0}, {0.00762, 0.01, 0.0}})
    EXPECT_EQ(stability::default_twist_inches(d, m, v), 12.0);
}

TEST(SpinDrift, EffectiveStabilityFactor) {
  BallisticInputs in = testing::g7_308_175gr();
  const double standard = spin_drift::effective_sg_from_inputs(in, 15, 1013.25);
  // Hand-computed Miller factor of this bullet: the atmosphere correction
  // is exactly 1 at 15 °C and 1013.25 hPa.
  const double l = 1.24 / 0.308, tw = 10 / 0.308;
  const double miller = 30 * 175 / (tw * tw * std::pow(0.308, 3) * l * (1 + l * l));
  EXPECT_NEAR(standard, miller * std::cbrt(2600.0 / 2800.0 * 0.3048 * 3.28084), 1e-9);
  EXPECT_NEAR(spin_drift::effective_sg_from_inputs(in, 30, 900) / standard,
              (303.15 / 288.15) * (1013.25 / 900), 1e-12);

  in.twist_rate = -10;
  EXPECT_EQ(spin_drift::effective_sg_from_inputs(in, 15, 1013.25), standard);
  in.twist_rate = 0;
  EXPECT_EQ(spin_drift::effective_sg_from_inputs(in, 15, 1013.25), 0);

  // No length given: the estimate, else 4.5 calibers.
  BallisticInputs estimated = testing::default_inputs();
  estimated.bullet_length = 0;
  BallisticInputs explicit_length = testing::default_inputs();
  EXPECT_DOUBLE_EQ(spin_drift::effective_sg_from_inputs(estimated, 15, 1013.25),
                   spin_drift::effective_sg_from_inputs(explicit_length, 15, 1013.25));
}

TEST(AerodynamicJump, CrosswindJump) {
  // Choose a twist that makes SG exactly 2 for a 4-caliber bullet at the
  // standard station, so the jump is 10·(0.02 − 0.0096 + 0.032) MOA in a
  // 10 mph crosswind.
  BallisticInputs in;
  in.enable_aerodynamic_jump = true;
  in.bullet_diameter = 0.0254 * 0.3;
  in.bullet_length = 4 * in.bullet_diameter;
  in.bullet_mass = 150 * 6.479891e-5;
  in.muzzle_velocity = 2800 / 3.28084;
  const double d_in = 0.3, l = 4;
  const double tw = std::sqrt(30 * 150 / (2 * d_in * d_in * d_in * l * (1 + l * l)));
  in.twist_rate = tw * d_in;

  const auto jump_in = [](BallisticInputs inputs, engine::WindConditions wind) {
    return testing::make_solver(std::move(inputs), wind, testing::standard_atmosphere())
        .aerodynamic_jump_components();
  };
  const auto right = jump_in(in, testing::wind_from(4.4704, 90));
  ASSERT_TRUE(right);
  EXPECT_NEAR(right->vertical_jump_moa, 0.424, 1e-6);
  EXPECT_NEAR(right->jump_angle_rad, 0.424 / 3437.7467707849, 1e-9);
  EXPECT_EQ(right->horizontal_jump_moa, 0);
  EXPECT_NEAR(right->stabilization_factor, 1.0, 1e-12);

  in.twist_right = false;
  EXPECT_NEAR(jump_in(in, testing::wind_from(4.4704, 90))->vertical_jump_moa, -0.424, 1e-6);

  const auto calm = jump_in(in, testing::calm_wind());
  ASSERT_TRUE(calm);
  EXPECT_EQ(calm->vertical_jump_moa, 0);
  EXPECT_EQ(calm->jump_angle_rad, 0);

  // Wind segments: the band at the muzzle supplies the crosswind.
  TrajectorySolver segmented = testing::make_solver(in);
  segmented.inputs.twist_right = true;
  segmented.set_wind_segments({{4.4704 * 3.6, 90, 50, 0}});
  EXPECT_NEAR(segmented.aerodynamic_jump_components()->vertical_jump_moa, 0.424, 1e-6);

  // Off, or not computable: nothing.
  BallisticInputs off = in;
  off.enable_aerodynamic_jump = false;
  BallisticInputs no_twist = in;
  no_twist.twist_rate = 0;
  BallisticInputs no_length = in;
  no_length.bullet_length = 0;
  for (const BallisticInputs& b : {off, no_twist, no_length})
    EXPECT_FALSE(jump_in(b, testing::wind_from(4.4704, 90)));
}

TEST(PitchDamping, CoefficientsByBulletType) {
  using pitch_damping::PitchDampingCoefficients;
  struct Case {
    const char* type;
    PitchDampingCoefficients want;
  };
  const Case cases[] = {
      {"match_boat_tail", {-9, -4, 1, -6}}, {"match_flat_base", {-7, -2, 3, -4}},
      {"Hunting", {-6, -1, 4, -3}},         {"VLD", {-10, -5, -1, -7}},
      {"fmj", {-7, -2, 2, -5}},             {"default", {-8, -3, 2, -5}},
      {"match boat tail", {-8, -3, 2, -5}}, {"", {-8, -3, 2, -5}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PitchDampingCoefficients::from_bullet_type(c.type), c.want) << c.type;
  const PitchDampingCoefficients d;
  EXPECT_EQ(d.at_mach(0.5), -8);
  EXPECT_NEAR(d.at_mach(0.9), -5.5, 1e-12);
  EXPECT_NEAR(d.at_mach(1.1), -0.5, 1e-12);
  EXPECT_NEAR(d.at_mach(1.6), -1.5, 1e-12);
  EXPECT_DOUBLE_EQ(d.at_mach(3.0), -5);
}

precession_nutation::AngularMotionParameters bullet_at(double speed, double density) {
  const TrajectorySolver solver = testing::make_solver(testing::default_inputs());
  precession_nutation::AngularMotionParameters p;
  p.mass_kg = 0.01;
  p.diameter_m = 0.00762;
  p.length_m = 0.02885270820745592;
  p.spin_rate_rad_s = 2 * std::numbers::pi * speed * 3.28084;
  p.axial_inertia = solver.axial_inertia;
  p.transverse_inertia = solver.transverse_inertia;
  p.speed_mps = speed;
  p.air_density_kg_m3 = density;
  p.mach = speed / 340.0;
  return p;
}

TEST(AngularMotion, StepOfAStableProjectile) {
  const auto p = bullet_at(800, 1.2);
  precession_nutation::AngularState start{0.001, 0.001, 0.5, 0, 0, 0};
  const auto next = precession_nutation::calculate_combined_angular_motion(p, start, 0.0, 0.001);
  EXPECT_GT(next.precession_angle, 0);
  EXPECT_GT(next.nutation_phase, next.precession_angle);
  EXPECT_LT(std::fabs(next.pitch_rate), 0.5);  // damped at Mach 2.35
  EXPECT_DOUBLE_EQ(next.pitch_angle, 0.001 + next.pitch_rate * 0.001);
  EXPECT_TRUE(std::isfinite(next.yaw_angle) && std::isfinite(next.yaw_rate));

  // A zero pitch rate stays zero whatever the Mach number.
  precession_nutation::AngularState still{0.002, 0.001, 0, 0, 0, 0};
  for (double mach : {0.5, 1.1, 3.0}) {
    auto q = p;
    q.mach = mach;
    const auto s = precession_nutation::calculate_combined_angular_motion(q, still, 1.0, 0.001);
    EXPECT_EQ(s.pitch_rate, 0);
    EXPECT_EQ(s.pitch_angle, 0.002);
  }
}

TEST(AngularMotion, UnstableOrUnusableProjectile) {
  // A spin far too slow for stability (SGc ≤ 1): both phases stay, the yaw
  // is the precession term alone and the yaw rate 0.
  auto p = bullet_at(800, 1.2);
  p.spin_rate_rad_s = 10;
  precession_nutation::AngularState s{0, 0, 0, 0, 0.3, 0.7};
  const auto next = precession_nutation::calculate_combined_angular_motion(p, s, 0, 0.01);
  EXPECT_EQ(next.precession_angle, 0.3);
  EXPECT_EQ(next.nutation_phase, 0.7);
  EXPECT_DOUBLE_EQ(next.yaw_angle, 0.001 * std::cos(0.3));
  EXPECT_EQ(next.yaw_rate, 0);

  for (auto change : {+[](precession_nutation::AngularMotionParameters& q) { q.transverse_inertia = 0; },
                      +[](precession_nutation::AngularMotionParameters& q) { q.speed_mps = 0; },
                      +[](precession_nutation::AngularMotionParameters& q) { q.length_m = 0; },
                      +[](precession_nutation::AngularMotionParameters& q) { q.air_density_kg_m3 = kNaN; },
                      +[](precession_nutation::AngularMotionParameters& q) { q.air_density_kg_m3 = 0; }}) {
    auto q = bullet_at(800, 1.2);
    change(q);
    EXPECT_EQ(precession_nutation::calculate_combined_angular_motion(q, s, 0, 0.01), s);
  }
}

}  // namespace
}  // namespace orvane::engine
