// The command line's unit conversions: the rounded factors the reports are
// defined with stay as written, the temperature formulas hold at their
// fixed points, and the two systems' powder defaults describe one powder.
#include "base/command_units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::base {
namespace {

const CommandUnits kImperial(UnitSystem::Imperial);
const CommandUnits kMetric(UnitSystem::Metric);

TEST(CommandUnits, RoundedFactorsAreNotTheirExactCounterparts) {
  // The dope card weighs grams with 15.4324 grains per gram, the sample
  // drops show inches as 39.3701 per metre; the exact grain and inch give
  // other bits, and so other printed digits at the edges.
  EXPECT_EQ(kMetric.mass_gr(1.0), 15.4324);
  EXPECT_NE(kMetric.mass_gr(1.0), 1.0 / kGramsPerGrain);
  EXPECT_EQ(kImperial.drop_from_m(1.0), 39.3701);
  EXPECT_NE(kImperial.drop_from_m(1.0), 1.0 / kMetresPerInch);
  EXPECT_EQ(kImperial.energy_from_j(1.0), 0.737562);
  EXPECT_EQ(kImperial.pressure_hpa(1.0), 33.8639);
  EXPECT_EQ(kMetric.pressure_inhg(33.8639), 1.0);
  // The adjustment columns use 3438 MOA per radian, not 180·60/π.
  EXPECT_EQ(per_radian(AdjustmentUnit::Moa), 3438.0);
  EXPECT_EQ(per_radian(AdjustmentUnit::Mil), 1000.0);
}

TEST(CommandUnits, TemperatureScalesMeetWhereTheyShould) {
  struct Case {
    double fahrenheit;
    double celsius;
  };
  for (const Case c : {Case{-40.0, -40.0}, Case{32.0, 0.0}, Case{212.0, 100.0}, Case{59.0, 15.0}}) {
    EXPECT_EQ(kImperial.temperature_c(c.fahrenheit), c.celsius) << c.fahrenheit;
    EXPECT_EQ(kMetric.temperature_f(c.celsius), c.fahrenheit) << c.celsius;
  }
  // Values already in the system's own unit pass unchanged, NaN included.
  EXPECT_EQ(kMetric.temperature_c(-12.5), -12.5);
  EXPECT_EQ(kImperial.temperature_f(451.0), 451.0);
  EXPECT_TRUE(std::isnan(kImperial.temperature_c(std::nan(""))));
}

TEST(CommandUnits, PowderDefaultsOfBothSystemsDescribeOnePowder) {
  // 70 °F and 1 ft/s per °F, written in metric.
  EXPECT_EQ(kImperial.temperature_c(kImperial.default_powder_reference_temp()),
            kMetric.default_powder_reference_temp());
  EXPECT_NEAR(kImperial.powder_sensitivity_mps_per_c(kImperial.default_powder_sensitivity()),
              kMetric.default_powder_sensitivity(), 1e-15);
  // The metric slope is already m/s per °C.
  EXPECT_EQ(kMetric.powder_sensitivity_mps_per_c(0.7), 0.7);
}

}  // namespace
}  // namespace orvane::base
