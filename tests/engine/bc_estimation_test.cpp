/*
 * Tests BCSegmentEstimator::estimate_bc_segments, which turns one BC plus a bullet's name,
 * caliber, weight and drag model into velocity bands, each with its own BC. The tests cover exact
 * band values for a match boat tail, how many bands different names and ratios give, and the
 * fallback values when caliber and weight are zero.
 */
#include "engine/bc_estimation.h"

#include <gtest/gtest.h>

namespace orvane::engine::bc_estimation {
namespace {

// Only the number of bands is compared; the drag model defaults to "G1".
std::size_t band_count(std::string_view name, double bc, double caliber, double weight,
                       std::string_view model = "G1") {
  return BCSegmentEstimator::estimate_bc_segments(name, bc, caliber, weight, model).size();
}

TEST(BcSegmentEstimator, MatchBoatTailBands) {
  // SD 0.25 gives a density factor of exactly 1: the category's multipliers.
  const double caliber = 0.3;
  // Sectional density is weight / (7000 × caliber²). With caliber 0.3 this weight is 0.25 × 7000 ×
  // 0.09 = 157.5 gr, so the density is exactly 0.25.
  const double weight = 0.25 * 7000 * caliber * caliber;
  const auto bands = BCSegmentEstimator::estimate_bc_segments("SMK BT", 0.5, caliber, weight, "G1");
  ASSERT_EQ(bands.size(), 5u);
  // The top band keeps the input 0.5 from 2800 to 5000 fps. Lower bands take 0.5 × 0.985, 0.965,
  // 0.945 and 0.925.
  const BcSegment expected[] = {
      {2800, 5000, 0.5}, {2400, 2800, 0.4925}, {2000, 2400, 0.4825}, {1600, 2000, 0.4725},
      {0, 1600, 0.4625}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(bands[i].velocity_min_fps, expected[i].velocity_min_fps);
    EXPECT_EQ(bands[i].velocity_max_fps, expected[i].velocity_max_fps);
    // Band edges are whole numbers and compared exactly; the BCs are products, so they get
    // EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(bands[i].bc, expected[i].bc);
  }
}

TEST(BcSegmentEstimator, CategoriesFromNamesAndRatios) {
  EXPECT_EQ(band_count("Sierra MatchKing", 0.462, 0.308, 168), 5u);  // by ratio
  EXPECT_EQ(band_count("Hornady ELD-X", 0.5, 0.308, 178), 3u);       // hunting flat base
  EXPECT_EQ(band_count("Hornady ELD-M", 0.5, 0.308, 178), 5u);       // match, ratio
  EXPECT_EQ(band_count("Berger VLD", 0.5, 0.308, 178), 4u);
  EXPECT_EQ(band_count("Barnes TSX BT", 0.5, 0.308, 178), 4u);       // hunting boat tail
  // The "G7 " with a trailing space and no caliber gives three bands, like the fallback case
  // below.
  EXPECT_EQ(band_count("", 0.5, 0.0, 0.0, "G7 "), 3u);
  EXPECT_EQ(band_count("", 0.5, 0.308, 178), 4u);        // ratio 1.86: very low drag
  EXPECT_EQ(band_count("Barnes", 0.5, 0.308, 178), 3u);  // "rn": round nose, ratio unused
  EXPECT_EQ(band_count("Lapua BTHP", 0.2, 0.308, 178), 5u);  // "bt" beats the ratio
}

// Lowercase "g7" is treated as G7, but "G7 " with a trailing space gets the G1 values. With G7 the
// lower bands fall less: a middle band of 0.4743 against 0.4679, for example.
TEST(BcSegmentEstimator, UnknownBulletWithoutCaliberFallsOffMostAndG7Softens) {
  // No sectional density: the density factor is held at 0.7.
  const struct {
    std::string_view drag_model;
    double middle_bc;
    double bottom_bc;
  } cases[] = {{"G1", 0.4678571428571428, 0.39285714285714285},
               {"G7", 0.47428571428571425, 0.41428571428571426},
               {"g7", 0.47428571428571425, 0.41428571428571426},
               {"G7 ", 0.4678571428571428, 0.39285714285714285}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drag_model);
    const auto bands = BCSegmentEstimator::estimate_bc_segments("", 0.5, 0.0, 0.0, c.drag_model);
    ASSERT_EQ(bands.size(), 3u);
    // The top band is compared as a whole struct. The middle and bottom bands meet at 1800 fps.
    EXPECT_EQ(bands[0], (BcSegment{2800, 5000, 0.5}));
    EXPECT_EQ(bands[1].velocity_min_fps, 1800);
    EXPECT_DOUBLE_EQ(bands[1].bc, c.middle_bc);
    EXPECT_EQ(bands[2].velocity_max_fps, 1800);
    EXPECT_DOUBLE_EQ(bands[2].bc, c.bottom_bc);
  }
}

}  // namespace
}  // namespace orvane::engine::bc_estimation
