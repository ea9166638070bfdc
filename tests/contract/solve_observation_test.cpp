// Observations at a fixed interval: the grid and its terminal observation,
// interpolation, flags and every check of the result.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "contract/trajectory_observation.h"

namespace orvane::contract {
namespace {

// A straight path: x from `first` to `last` in `n` equal steps, falling
// 0.01 m per metre, drifting 0.001 m per metre right, slowing 1 m/s per metre down to 100 m/s.
engine::TrajectoryResult path(double first, double last, int n, double speed0 = 700) {
  // Point i sits at first + (last-first)*i/n. n == 0 makes a single point at `first` and avoids
  // dividing by zero.
  engine::TrajectoryResult r;
  r.projectile_mass_kg = 0.01;
  r.line_of_sight_height_m = 0.05;
  r.station_speed_of_sound_mps = 340;
  for (int i = 0; i <= n; ++i) {
    const double x = n == 0 ? first : first + (last - first) * i / n;
    engine::TrajectoryPoint p;
    // Time is the distance flown divided by 500, so 60 m gives 0.12 s.
    p.time = (x - first) / 500;
    p.position = engine::Vector3{x, -0.01 * (x - first), 0.001 * (x - first)};
    // Speed falls 1 m/s per metre but never below 100.
    p.velocity_magnitude = std::fmax(speed0 - (x - first), 100.0);
    p.kinetic_energy = 0.5 * 0.01 * p.velocity_magnitude * p.velocity_magnitude;
    r.points.push_back(p);
  }
  return r;
}

std::vector<double> distances(const std::vector<TrajectoryObservation>& list) {
  std::vector<double> out;
  for (const auto& o : list) out.push_back(o.distance_m);
  return out;
}

// `count` includes the terminal observation, and `final_grid` is the grid distance just before it.
TEST(SolveObservations, GridAndTerminalObservation) {
  struct Case {
    double last, interval;
    std::size_t count;
    double final_grid;
  };
  const Case cases[] = {
      {100, 10, 11, 90},  // 0..90 and the terminal 100, which occurs once
      {95, 10, 11, 90},   // 0..90 and 95
      {105, 10, 12, 100}, // 0..100 and 105
      {100, 250, 2, 0},   // interval longer than the span
  };
  for (const Case& c : cases) {
    // Seven steps keep the trajectory points off the 10 m grid, so grid observations must be
    // interpolated.
    auto list = sample_observations(path(0, c.last, 7), c.interval);
    ASSERT_TRUE(list) << c.last;
    std::vector<double> d = distances(*list);
    ASSERT_EQ(d.size(), c.count) << c.last;
    EXPECT_EQ(d[d.size() - 2], c.final_grid);
    EXPECT_EQ(d.back(), c.last);
    // Only the last observation may carry the Terminal flag.
    for (std::size_t i = 0; i + 1 < list->size(); ++i)
      for (ObservationFlag f : (*list)[i].flags) EXPECT_NE(f, ObservationFlag::Terminal) << "grid " << d[i];
  }
}

// One point yields only the terminal observation. Its flags list Terminal first, then the
// termination reason.
TEST(SolveObservations, OnePointIsTheTerminalObservation) {
  auto r = path(0, 0, 0);
  r.termination = engine::TerminationReason::GroundThreshold;
  auto list = sample_observations(r, 10);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].flags,
            (std::vector<ObservationFlag>{ObservationFlag::Terminal, ObservationFlag::GroundThreshold}));
}

// At 50 m, an exact point, the speed is 700-50 = 650. The energy is recomputed as 0.5*0.01*650²
// and the stored 12345 is ignored.
TEST(SolveObservations, InterpolatesAndRecomputesEnergy) {
  auto r = path(0, 100, 4);  // points at 0, 25, 50, 75, 100
  r.points[2].kinetic_energy = 12345;  // never used
  auto exact = observation_at_range_validated(r, 50);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->speed_mps, 650);
  EXPECT_EQ(exact->energy_j, 0.01 * 0.5 * 650 * 650);
  auto between = observation_at_range_validated(r, 60);
  ASSERT_TRUE(between);
  // At 60 m the time is 60/500 = 0.12. The drop is the 0.05 line of sight plus the 0.6 fall. The
  // windage is 0.001*60, and the Mach number is 640/340.
  EXPECT_DOUBLE_EQ(between->time_s, 0.12);
  EXPECT_DOUBLE_EQ(between->drop_m, 0.05 + 0.6);
  EXPECT_DOUBLE_EQ(between->windage_m, 0.06);
  EXPECT_DOUBLE_EQ(between->mach, 640.0 / 340);
}

// The boundaries work out as follows. Mach 0.8 and 0.9 are both transonic and subsonic. Exactly
// Mach 1 is only transonic. Mach 0.79 is only subsonic, and 1.21 has no flag.
TEST(SolveObservations, MachFlags) {
  struct Case {
    double speed;
    std::vector<ObservationFlag> flags;
  };
  const Case cases[] = {
      {0.9 * 340, {ObservationFlag::Transonic, ObservationFlag::Subsonic}},
      {340, {ObservationFlag::Transonic}},
      {0.8 * 340, {ObservationFlag::Transonic, ObservationFlag::Subsonic}},
      {0.79 * 340, {ObservationFlag::Subsonic}},
      {1.21 * 340, {}},
  };
  for (const Case& c : cases) {
    auto r = path(0, 10, 1, c.speed);
    auto o = observation_at_range_validated(r, 0);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->flags, c.flags) << c.speed;
  }
}

// 1e300 divided by 1e-300 overflows, and the count it reports saturates at the largest unsigned
// 64-bit value.
TEST(SolveObservations, CountLimit) {
  // span ÷ interval = 9999 gives exactly 10000 observations; 10000 and 20000
  // are refused with the count they would give.
  auto r = path(0, 9999, 3);
  auto ok = sample_observations(r, 1);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->size(), 10000u);
  EXPECT_EQ(sample_observations(path(0, 10000, 3), 1).error().display(),
            "trajectory observation limit of 10000 exceeded (would produce 10001)");
  EXPECT_EQ(sample_observations(path(0, 20000, 3), 1).error().display(),
            "trajectory observation limit of 10000 exceeded (would produce 20001)");
  EXPECT_EQ(sample_observations(path(0, 1e300, 3), 1e-300).error().display(),
            "trajectory observation limit of 10000 exceeded (would produce 18446744073709551615)");
}

// The order of checks is: points present, then the metadata, then each point, and only then the
// interval. "bad trajectory before bad interval" shows a point fault winning over interval 0. A
// time of -0.0 counts as zero and is accepted.
TEST(SolveObservations, ChecksOfTheResultComeFirst) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(engine::TrajectoryResult&)> change;
    double interval;
    const char* text;
  };
  const Case cases[] = {
      {"no points", [](auto& r) { r.points.clear(); }, 10, "trajectory contains no points"},
      {"mass", [](auto& r) { r.projectile_mass_kg = 0; }, 10,
       "trajectory metadata field projectile_mass_kg has an invalid value (0)"},
      {"line of sight", [nan](auto& r) { r.line_of_sight_height_m = nan; }, 10,
       "trajectory metadata field line_of_sight_height_m has an invalid value (NaN)"},
      {"speed of sound", [](auto& r) { r.station_speed_of_sound_mps = -1; }, 10,
       "trajectory metadata field station_speed_of_sound_mps has an invalid value (-1)"},
      {"non-finite height", [](auto& r) { r.points[2].position.y = INFINITY; }, 10,
       "trajectory point 2 contains a non-finite position.y"},
      {"negative time", [](auto& r) { r.points[1].time = -0.5; }, 10,
       "trajectory point 1 contains an invalid time value (-0.5)"},
      {"negative zero time", [](auto& r) { r.points[0].time = -0.0; }, 10, nullptr},
      {"repeated distance", [](auto& r) { r.points[2].position.x = r.points[1].position.x; }, 10,
       "trajectory distance is not strictly increasing at point 2: 25 m then 25 m"},
      {"bad trajectory before bad interval", [](auto& r) { r.points[1].time = -1; }, 0,
       "trajectory point 1 contains an invalid time value (-1)"},
      {"interval zero", [](auto&) {}, 0, "sample interval must be finite and greater than zero (got 0)"},
      {"interval negative", [](auto&) {}, -2, "sample interval must be finite and greater than zero (got -2)"},
      {"interval NaN", [](auto&) {}, nan, "sample interval must be finite and greater than zero (got NaN)"},
  };
  for (const Case& c : cases) {
    auto r = path(0, 100, 4);
    c.change(r);
    auto list = sample_observations(r, c.interval);
    if (c.text == nullptr) {
      EXPECT_TRUE(list) << c.name;
    } else {
      ASSERT_FALSE(list) << c.name;
      EXPECT_EQ(list.error().display(), c.text) << c.name;
    }
  }
}

// Near 1e17, doubles are 16 apart, so adding 1 m to a grid distance gives back the same number and
// the grid cannot advance.
TEST(SolveObservations, GridStallAtLargeDistances) {
  // Successive grid distances round to the same number far from the origin.
  auto r = path(1e17, 1e17 + 4096, 2);
  auto list = sample_observations(r, 1);
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().kind, TrajectoryObservationError::Kind::GridStall);
  EXPECT_EQ(list.error().display().substr(0, 70),
            "sample interval 1 m cannot produce a strictly increasing distance at g");
}

}  // namespace
}  // namespace orvane::contract
