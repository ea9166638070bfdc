/*
 * Checks that SPEED:ANGLE:UNTIL_DISTANCE[:VERTICAL] text parses into a WindSegment with unit
 * conversion and exact error texts. It also checks that set_wind_segments builds a WindSock whose
 * bands are ordered by end distance and chosen by range, with calm air past the last band.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/cli_api.h"
#include "engine/wind.h"
#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

TEST(WindSegmentParse, Accepted) {
  struct Case {
    const char* text;
    bool imperial;
    WindSegment want;
  };
  // Imperial reads mph and yards (10 → 16.09344 km/h, 500 → 457.2 m), and metric reads m/s (5 → 18
  // km/h) and metres. The vertical field stays m/s, the angle is not wrapped (-725 is kept), 1e3
  // is accepted, and Unicode white space around fields is trimmed.
  const Case cases[] = {
      {"10:90:500", true, {16.09344, 90, 457.2, 0}},
      {"5:270:300:1.5", false, {18, 270, 300, 1.5}},
      {" 5 :90:300", false, {18, 90, 300, 0}},
      {"\u00a05\u2003:90:300\u3000", false, {18, 90, 300, 0}},  // Unicode white space
      {"0:90:300", false, {0, 90, 300, 0}},
      {"2:-725:1e3:-2", true, {2 * 1.609344, -725, 914.4, -2}},
  };
  for (const Case& c : cases) {
    const auto parsed = wind::parse_wind_segment_str(c.text, c.imperial);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
    EXPECT_NEAR(parsed->speed_kmh, c.want.speed_kmh, 1e-12) << c.text;
    EXPECT_EQ(parsed->angle_deg, c.want.angle_deg) << c.text;
    EXPECT_NEAR(parsed->until_distance_m, c.want.until_distance_m, 1e-9) << c.text;
    EXPECT_EQ(parsed->vertical_speed_mps, c.want.vertical_speed_mps) << c.text;
  }
}

TEST(WindSegmentParse, Refused) {
  const std::string count =
      ": expected SPEED:ANGLE:UNTIL_DISTANCE[:VERTICAL] (three or four colon-separated numbers; "
      "the optional 4th field VERTICAL is always m/s, positive = updraft, regardless of --units)";
  const std::string finite =
      ": speed, angle, until-distance, and vertical (m/s, positive = updraft) must be finite "
      "numbers";
  struct Case {
    std::string text;
    std::string message;
  };
  // Wrong field counts, the empty text included, share one message. An empty fourth field is
  // reported as a vertical that is not a number, and white space inside a field is refused.
  const Case cases[] = {
      {"5:270", "invalid wind segment '5:270'" + count},
      {"1:2:3:4:5", "invalid wind segment '1:2:3:4:5'" + count},
      {"", "invalid wind segment ''" + count},
      {"5:abc:300", "invalid wind segment '5:abc:300': angle 'abc' is not a number"},
      {"5:90:300:", "invalid wind segment '5:90:300:': vertical '' is not a number"},
      {" x :90:300", "invalid wind segment ' x :90:300': speed ' x ' is not a number"},
      {"5:90: 3 0", "invalid wind segment '5:90: 3 0': until-distance ' 3 0' is not a number"},
      {"inf:90:300", "invalid wind segment 'inf:90:300'" + finite},
      {"5:90:300:nan", "invalid wind segment '5:90:300:nan'" + finite},
      {"-1:90:300", "invalid wind segment '-1:90:300': speed must be >= 0"},
      {"1:90:0", "invalid wind segment '1:90:0': until-distance must be > 0"},
      {"1:90:-5", "invalid wind segment '1:90:-5': until-distance must be > 0"},
  };
  for (const Case& c : cases) {
    const auto parsed = wind::parse_wind_segment_str(c.text, false);
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.error(), c.message);
  }
}

TEST(WindSock, SortedLookupWithCalmBeyondTheLastBand) {
  TrajectorySolver solver = testing::make_solver(BallisticInputs{});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Bands are given out of order and with one NaN end, to show a stable sort by end distance that
  // places NaN last.
  solver.set_wind_segments({{36, 0, 300, 0}, {18, 270, 100, 1.5}, {3.6, 90, 200, 0}, {1, 0, nan, 0},
                            {7.2, 90, 200, 0}});
  ASSERT_TRUE(solver.wind_sock);
  const WindSock& sock = *solver.wind_sock;
  ASSERT_EQ(sock.segments.size(), 5u);
  EXPECT_EQ(sock.segments[0].until_distance_m, 100);
  EXPECT_EQ(sock.segments[1].speed_kmh, 3.6);  // equal end distances keep their order
  EXPECT_EQ(sock.segments[2].speed_kmh, 7.2);
  EXPECT_EQ(sock.segments[3].until_distance_m, 300);
  EXPECT_TRUE(std::isnan(sock.segments[4].until_distance_m));

  // 18 km/h from the left with 1.5 m/s updraft: about (0, 1.5, +5).
  const Vector3 first = sock.vector_for_range_stateless(0);
  EXPECT_NEAR(first.x, 0, 1e-12);
  EXPECT_EQ(first.y, 1.5);
  EXPECT_NEAR(first.z, 5, 1e-12);
  // The end distance must lie strictly beyond the range.
  EXPECT_NEAR(sock.vector_for_range_stateless(100).z, -1, 1e-12);
  // 250 lies in the band ending at 300: 36 km/h is 10 m/s, and angle 0 puts it on -x.
  EXPECT_NEAR(sock.vector_for_range_stateless(250).x, -10, 1e-12);
  // No finite end lies beyond 300 and the NaN end never compares greater, so the zero vector comes
  // back; a NaN range matches no band either.
  EXPECT_EQ(sock.vector_for_range_stateless(300), Vector3{});
  EXPECT_EQ(sock.vector_for_range_stateless(nan), Vector3{});

  // An empty list clears the sock instead of keeping an empty one.
  solver.set_wind_segments({});
  EXPECT_FALSE(solver.wind_sock);
}

}  // namespace
}  // namespace orvane::engine
