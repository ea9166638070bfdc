// DragCursor remembers the last interval; its values must be exactly those
// of DragTable::interpolate whatever order the Mach numbers come in and
// whatever the table holds.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/drag.h"

namespace orvane::engine::drag {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Mach numbers that probe a table: every knot, its neighbours one ulp away,
// midpoints, the outside and NaN.
std::vector<double> probes(const DragTable& table) {
  std::vector<double> out{kNaN, -1.0, 0.0, 10.0, kInf, -kInf};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const double m = table.mach()[i];
    out.insert(out.end(), {m, std::nextafter(m, -kInf), std::nextafter(m, kInf)});
    if (i + 1 < table.size()) out.push_back(0.5 * (m + table.mach()[i + 1]));
  }
  return out;
}

void expect_same_as_table(const DragTable& table, const std::vector<double>& machs,
                          const char* what) {
  DragCursor cursor(table);
  for (double mach : machs) {
    const double want = table.interpolate(mach);
    const double got = cursor.interpolate(mach);
    EXPECT_EQ(bits(got), bits(want)) << what << " at Mach " << mach;
  }
}

TEST(DragCursor, GivesTheTableValueInAnyOrder) {
  const DragTable custom =
      DragTable::try_new({0.0, 0.8, 0.9, 1.0, 1.1, 1.5, 2.0, 2.5, 3.0},
                         {0.12, 0.125, 0.15, 0.38, 0.40, 0.34, 0.30, 0.27, 0.24})
          .value();
  // Its last interval falls so that cd + (cd' − cd)·1 is not cd': the last
  // Mach number must take the end value, not the interval's.
  const DragTable falling_tail = DragTable::try_new({0.5, 1.0, 2.0}, {0.3, 0.4, 0.1}).value();
  const struct {
    const char* name;
    const DragTable* table;
  } tables[] = {{"G1", &g1_drag_table()},
                {"G7", &g7_drag_table()},
                {"custom", &custom},
                {"falling tail", &falling_tail}};
  std::mt19937_64 rng(7);
  for (const auto& t : tables) {
    std::vector<double> machs = probes(*t.table);
    expect_same_as_table(*t.table, machs, t.name);
    // A flight: slowly falling Mach numbers, each interval visited many times.
    std::vector<double> flight;
    for (double m = 3.2; m > 0.3; m *= 0.9993) flight.push_back(m);
    expect_same_as_table(*t.table, flight, t.name);
    std::shuffle(machs.begin(), machs.end(), rng);
    expect_same_as_table(*t.table, machs, t.name);
  }
}

// Tables built without checks: only a strictly ascending one (over the rows
// both columns have) lets the cursor reuse an interval.
TEST(DragCursor, UncheckedTablesGiveTheTableValueToo) {
  const struct {
    const char* name;
    DragTable table;
    bool ascending;
  } cases[] = {
      {"unsorted", DragTable::unchecked({0.0, 2.0, 1.0, 3.0, 2.5}, {0.1, 0.2, 0.3, 0.4, 0.5}),
       false},
      {"repeated Mach", DragTable::unchecked({0.0, 1.0, 1.0, 2.0, 3.0}, {0.1, 0.2, 0.3, 0.4, 0.5}),
       false},
      {"NaN Mach", DragTable::unchecked({0.0, kNaN, 1.0, 2.0}, {0.1, 0.2, 0.3, 0.4}), false},
      {"short Cd column", DragTable::unchecked({0.0, 1.0, 2.0, 0.5}, {0.1, 0.2, 0.3}), true},
      {"two rows", DragTable::unchecked({0.5, 1.5}, {0.2, 0.4}), true},
      {"one row", DragTable::unchecked({1.0}, {0.3}), true},
      {"empty", DragTable(), true},
  };
  for (const auto& c : cases) {
    std::vector<double> machs = probes(c.table);
    const std::vector<double> sweep = {0.1, 0.6, 1.2, 1.7, 2.2, 2.7, 2.2, 1.7, 1.2, 0.6, 0.1};
    machs.insert(machs.end(), sweep.begin(), sweep.end());
    EXPECT_EQ(c.table.strictly_ascending(), c.ascending) << c.name;
    expect_same_as_table(c.table, machs, c.name);
  }
}

}  // namespace
}  // namespace orvane::engine::drag
