// BC correction tables (BCCR) and caliber-specific BC tables (BC5D): the
// readers' faults in their order, the checksums, the interpolation and the
// manager's file names and cache.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

#include "engine/bc_grid_file.h"
#include "engine/bc_table.h"
#include "engine/bc_table_5d.h"
#include "support/bc_table_files.h"
#include "support/engine_fixtures.h"
#include "support/fifo_watchdog.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hook installer, declared by hand and built only under AddressSanitizer;
// the tests take a non-zero return as the hooks being in place.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*,
                                                                  std::size_t),
                                                         void (*)(const volatile void*));
#endif

namespace orvane::testing {
namespace {

using engine::bc_table::BcCorrectionTable;
using engine::bc_table_5d::Bc5dTable;
using engine::bc_table_5d::Bc5dTableError;
using engine::bc_table_5d::Bc5dTableManager;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Axes are stored as floats, so the interpolation cases need a float NaN rather than kNaN.
constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();

// Every stored value differs, so that a lookup shows which one it read.
float coded_value(std::size_t plane, std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
  // Each index has its own decimal place and d adds halves: coded_value(1, 1, 2, 1, 2) is 1000 +
  // 100 + 20 + 1 + 1.0 = 1122, compared as an exact float by the lookups.
  return static_cast<float>(1000 * plane + 100 * a + 10 * b + c) + 0.5f * static_cast<float>(d);
}

// BCCR axes: BC, weight, length, velocity; two planes.
GridSpec bccr_grid() {
  GridSpec grid;
  // Two BCs, three weights, two lengths and three velocities give 36 values per plane.
  grid.axes = {{{0.2f, 0.4f}, {150.0f, 175.0f, 200.0f}, {1.0f, 1.5f}, {1000.0f, 2000.0f, 3000.0f}}};
  grid.drag_types = 2;
  // fill calls the function once per plane and grid point, so the stored planes differ by 1000 and
  // show which one a lookup read.
  grid.fill(coded_value);
  return grid;
}

// BC5D axes: weight, BC, muzzle velocity, current velocity; two planes.
GridSpec bc5d_grid() {
  GridSpec grid;
  grid.axes = {
      {{150.0f, 200.0f}, {0.2f, 0.3f, 0.4f}, {2500.0f, 3000.0f}, {500.0f, 1500.0f, 3000.0f}}};
  grid.drag_types = 2;
  grid.fill([](std::size_t p, std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
    // Plane 0 stores 0.8 at the first grid point and plane 1 stores 0.9; the largest value is
    // 1.06, inside the range the BC5D lookup holds results to.
    return static_cast<float>(0.8 + 0.1 * p + 0.01 * a + 0.02 * b + 0.03 * c + 0.04 * d);
  });
  return grid;
}

// Where the data block of a file with this header size starts.
std::size_t header_and_axes_bytes(const GridSpec& grid, std::size_t header) {
  // Each axis value takes 4 bytes after the fixed header; for bccr_grid behind the 60-byte BCCR
  // header that is 60 + (2 + 3 + 2 + 3) × 4 = 100.
  std::size_t n = header;
  for (const auto& axis : grid.axes) n += axis.size() * 4;
  return n;
}

// Every test writes into the fixture's own temporary directory, so names like table.bin can be
// reused from case to case.
class BcTableFiles : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_.path() / name;
    write_file(path, bytes);
    return path;
  }
  TempDir dir_;
};

// ---- BCCR ------------------------------------------------------------------

TEST_F(BcTableFiles, BccrFaultsAreReportedFirstInFileOrder) {
  const GridSpec grid = bccr_grid();
  GridSpec wide;  // 8000 × 8000 × 1 × 1 × 2 = 128,000,000 values, axes present
  // Each 8000-value axis stays under the per-axis cap that the later cases meet at 64,000,001,
  // while their product is refused.
  wide.axes = {std::vector<float>(8000, 1.0f), std::vector<float>(8000, 1.0f), {1.0f}, {1.0f}};
  wide.drag_types = 2;
  // Header plus axes for bccr_grid take 100 bytes, so a cut 10 bytes past them leaves the data
  // short.
  const std::size_t data_start = header_and_axes_bytes(grid, 60);
  struct Case {
    const char* name;
    std::string bytes;
    std::string display;
  };
  // An axis cut short wins over an oversized product, so the axes are read before the product is
  // checked. The product is checked before the data, and the per-axis cap before the file's
  // length; zero counts and large products both give Invalid table dimensions.
  const Case cases[] = {
      {"BC5D magic", bccr_file_bytes(grid, {.magic = "BC5D"}),
       "Invalid file magic (expected 'BCCR')"},
      {"version 2", bccr_file_bytes(grid, {.version = 2}), "Unsupported table version: 2"},
      {"header cut short", bccr_file_bytes(grid, {.cut_to_bytes = 30}),
       "IO error: unexpected end of file"},
      {"a count of 0", bccr_file_bytes(grid, {.counts = {{2, 0, 2, 3, 2}}}),
       "Invalid table dimensions"},
      {"product above the limit", bccr_file_bytes(wide), "Invalid table dimensions"},
      {"product above the limit, an axis cut short", bccr_file_bytes(wide, {.cut_to_bytes = 60 + 4 * 9000}),
       "IO error: unexpected end of file"},
      {"one axis above the limit, in a 60-byte file",
       bccr_file_bytes(grid, {.counts = {{64'000'001, 3, 2, 3, 2}}, .cut_to_bytes = 60}),
       "IO error: f32 array length too large"},
      // A 60-byte file that claims 64 million values: cut short, found
      // without reading (or allocating) anything for the axis.
      {"axis count larger than the file",
       bccr_file_bytes(grid, {.counts = {{64'000'000, 1, 1, 1, 1}}, .cut_to_bytes = 60}),
       "IO error: unexpected end of file"},
      {"data larger than the file, product checked first",
       bccr_file_bytes(grid, {.counts = {{2, 3, 2, 3, 20'000'000}}}), "Invalid table dimensions"},
      {"data cut short", bccr_file_bytes(grid, {.cut_to_bytes = data_start + 10}),
       "IO error: unexpected end of file"},
      {"wrong checksum", bccr_file_bytes(grid, {.checksum = 12345}), "Data checksum mismatch"},
  };
  // All cases reuse one file name, and each must fail with exactly its listed display text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = BcCorrectionTable::load(write("table.bin", c.bytes));
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().display(), c.display);
  }
  // A path that does not exist reports the operating system's message in the same IO error
  // wording.
  auto missing = BcCorrectionTable::load(dir_.path() / "missing.bin");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "IO error: No such file or directory (os error 2)");
}

// The largest single allocation while `watching`, seen through the
// sanitizer's allocation hooks.
std::atomic<bool> watching{false};
// Peak single request size seen by note_allocation; it is reset before each load and updated only
// while watching is true.
std::atomic<std::size_t> largest_allocation{0};
[[maybe_unused]] void note_allocation(const volatile void*, std::size_t size) {
  // Allocations the test framework makes between loads are not counted.
  if (!watching) return;
  std::size_t seen = largest_allocation.load();
  // On failure compare_exchange_weak reloads seen, so the loop ends once the stored peak is at
  // least size, spurious failures and racing threads included.
  while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
  }
}
// The installer takes both hooks; frees need no record here.
[[maybe_unused]] void note_free(const volatile void*) {}

TEST_F(BcTableFiles, CountsThatLieAllocateNothingTheFileCannotHold) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs the sanitizer's allocation hooks";
#else
  // The function-local static installs the hooks only on the first run of this test in the
  // process.
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(note_allocation, note_free);
  ASSERT_TRUE(hooked);
  // The third axis holds four values, so 4000 × 4000 × 4 × 1 = 64,000,000. Each axis is under the
  // per-axis cap, and the file ends where the data should start.
  GridSpec square;  // 4000 × 4000 × 4 axes present, a 64,000,000-value data block missing
  square.axes = {std::vector<float>(4000, 1.0f), std::vector<float>(4000, 1.0f),
                 {1.0f, 2.0f, 3.0f, 4.0f}, {1.0f}};
  // 60 + (4000 + 4000 + 4 + 1) × 4 = 32,080; the BC5D case adds 20 because its header is 80 bytes,
  // so both files end at the first data byte.
  const std::size_t data_start = header_and_axes_bytes(square, 60);
  // The axis cases claim 64,000,000 floats for one axis of a file that has none of them: the first
  // axis in BCCR, the fourth in BC5D.
  const struct {
    const char* name;
    std::string bytes;
    bool bc5d;
  } cases[] = {
      {"BCCR axis", bccr_file_bytes(bccr_grid(), {.counts = {{64'000'000, 1, 1, 1, 1}}}), false},
      {"BCCR data", bccr_file_bytes(square, {.cut_to_bytes = data_start}), false},
      {"BC5D axis",
       bc5d_file_bytes(bc5d_grid(), 0.308f, "", {.counts = {{1, 1, 1, 64'000'000, 1}}}), true},
      {"BC5D data", bc5d_file_bytes(square, 0.308f, "", {.cut_to_bytes = data_start + 20}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = write("lying.bin", c.bytes);
    largest_allocation = 0;
    watching = true;
    // Only the load runs while watching, so the peak belongs to the reader alone.
    const bool loaded = c.bc5d ? Bc5dTable::load(path).ok() : BcCorrectionTable::load(path).ok();
    watching = false;
    EXPECT_FALSE(loaded);
    // The claimed axis alone would be 256,000,000 bytes, so the reader must not size buffers from
    // counts the file cannot back.
    EXPECT_LT(largest_allocation.load(), std::size_t{1} << 20);
  }
#endif
}

// A sparse 1 GB file (a few KB on disk) whose header claims four axes of
// 64,000,000 values: every axis fits in the file, their product does not fit
// the limit. The answer is the product's, and nothing is kept to reach it.
TEST_F(BcTableFiles, AHeaderThatLiesOnASparseFileCostsNoMemory) {
  // Four axes of 64,000,000 floats take 1,024,000,000 bytes, under the 1,073,741,824-byte file, so
  // every axis read succeeds; the fifth count is 1.
  const std::array<std::uint32_t, 5> counts{64'000'000, 64'000'000, 64'000'000, 64'000'000, 1};
  const std::string bccr = bccr_file_bytes(bccr_grid(), {.counts = counts, .cut_to_bytes = 60});
  // The BC5D header is 80 bytes against BCCR's 60, so each file keeps exactly its header before
  // the resize.
  const std::string bc5d = bc5d_file_bytes(bc5d_grid(), 0.308f, "", {.counts = counts, .cut_to_bytes = 80});
  const auto sparse = [&](const std::string& name, const std::string& header) {
    const auto path = write(name, header);
    // resize_file pads with zero bytes, which most filesystems store without allocating disk
    // blocks.
    std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
    return path;
  };
  const auto bccr_path = sparse("bccr.bin", bccr);
  const auto bc5d_path = sparse("bc5d.bin", bc5d);
#if defined(__SANITIZE_ADDRESS__)
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(note_allocation, note_free);
  ASSERT_TRUE(hooked);
  largest_allocation = 0;
  watching = true;
#endif
  auto bccr_table = BcCorrectionTable::load(bccr_path);
  auto bc5d_table = Bc5dTable::load(bc5d_path);
#if defined(__SANITIZE_ADDRESS__)
  watching = false;
  // The peak covers both loads together, so neither reader may hold an axis buffer of its claimed
  // size.
  EXPECT_LT(largest_allocation.load(), std::size_t{1} << 20);
#endif
  ASSERT_FALSE(bccr_table);
  // Every axis is present in the sparse file, so the product of the counts is reported and not the
  // end of file.
  EXPECT_EQ(bccr_table.error().display(), "Invalid table dimensions");
  ASSERT_FALSE(bc5d_table);
  EXPECT_EQ(bc5d_table.error().kind, Bc5dTableError::Kind::InvalidDimensions);
}

TEST_F(BcTableFiles, ANamedPipeIsRefusedAsAFileThatCannotBeRead) {
  // The FIFO carries the first file name the manager tries for 0.308, so get_table meets it in its
  // normal search.
  const auto pipe = dir_.path() / "bc5d_308.bin";
  ASSERT_TRUE(make_fifo(pipe));
  Bc5dTableManager manager(dir_.path());
  // Opening a FIFO for reading blocks until a writer appears; returns_without_waiting fails the
  // test if either load hangs instead of refusing the non-regular file.
  EXPECT_TRUE(returns_without_waiting(pipe, [&] {
    auto bccr = BcCorrectionTable::load(pipe);
    ASSERT_FALSE(bccr);
    EXPECT_EQ(bccr.error().display(), "IO error: '" + pipe.string() + "' is not a regular file");
    auto bc5d = manager.get_table(0.308);
    ASSERT_FALSE(bc5d);
    // The manager passes the refusal on as Io and not as TableNotFound, so an unusable file is not
    // taken for an absent one.
    EXPECT_EQ(bc5d.error().kind, Bc5dTableError::Kind::Io);
  }));
}

TEST_F(BcTableFiles, BccrChecksumCoversTheDataOnlyAndZeroSwitchesItOff) {
  GridSpec grid = bccr_grid();
  std::string bytes = bccr_file_bytes(grid);
  const std::size_t first_axis_byte = 60;
  const std::size_t first_data_byte = header_and_axes_bytes(grid, 60);

  std::string changed_axis = bytes;
  changed_axis[first_axis_byte] ^= 0x01;
  // Flipping a bit in the first axis value still loads, because the BCCR checksum is computed over
  // the data block alone.
  EXPECT_TRUE(BcCorrectionTable::load(write("axis.bin", changed_axis)));

  std::string changed_data = bytes;
  changed_data[first_data_byte] ^= 0x01;
  auto refused = BcCorrectionTable::load(write("data.bin", changed_data));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, engine::bc_table::BcTableError::Kind::ChecksumMismatch);

  // A stored checksum of 0 switches the check off, so the same flipped data byte now loads.
  changed_data = bccr_file_bytes(grid, {.checksum = 0});
  changed_data[first_data_byte] ^= 0x01;
  auto unchecked = BcCorrectionTable::load(write("unchecked.bin", changed_data));
  ASSERT_TRUE(unchecked);
  EXPECT_EQ(unchecked->version, 1u);
  // The dimension text gives the BC, weight, length and velocity counts, then the plane count.
  EXPECT_EQ(unchecked->dimensions_str(), "2x3x2x3x2");
}

TEST_F(BcTableFiles, BccrLookupOnGridValuesReturnsTheStoredValue) {
  const GridSpec grid = bccr_grid();
  auto table = BcCorrectionTable::load(write("table.bin", bccr_file_bytes(grid)));
  ASSERT_TRUE(table);
  for (std::size_t p = 0; p < 2; ++p)
    for (std::size_t a = 0; a < 2; ++a)
      for (std::size_t b = 0; b < 3; ++b)
        for (std::size_t c = 0; c < 2; ++c)
          for (std::size_t d = 0; d < 3; ++d) {
            // Every grid point of both planes must come back exactly: a knot gives fraction 0 or 1
            // on each axis, G1 reads plane 0 and G7 plane 1.
            EXPECT_EQ(table->lookup(p == 0 ? "G1" : "G7", grid.axes[0][a], grid.axes[1][b],
                                    grid.axes[2][c], grid.axes[3][d]),
                      coded_value(p, a, b, c, d));
          }
}

TEST_F(BcTableFiles, BccrLookupInterpolatesAndHoldsQueriesAtTheAxisEnds) {
  auto table = BcCorrectionTable::load(write("table.bin", bccr_file_bytes(bccr_grid())));
  ASSERT_TRUE(table);
  const BcCorrectionTable& t = *table;
  // Halfway along the velocity axis, and a quarter along the weight axis.
  EXPECT_DOUBLE_EQ(t.lookup("G1", 0.2, 150, 1.0, 1500), coded_value(0, 0, 0, 0, 0) + 0.25);
  // 156.25 lies (156.25 − 150) / 25 = 0.25 of the way to the next weight, whose values are 10
  // higher, adding 2.5. In the line before, velocity 1500 is halfway from 1000 to 2000, whose
  // values differ by 0.5, adding 0.25.
  EXPECT_DOUBLE_EQ(t.lookup("G1", 0.2, 156.25, 1.0, 1000), coded_value(0, 0, 0, 0, 0) + 2.5);
  // Below, above, infinite and NaN queries read the axis's end values.
  const double first = coded_value(0, 0, 0, 0, 0);
  // The last grid point of plane 0: indices 1, 2, 1, 2 give 100 + 20 + 1 + 1.0 = 122.
  const double last = coded_value(0, 1, 2, 1, 2);
  EXPECT_EQ(t.lookup("G1", 0.0, 0.0, 0.0, 0.0), first);
  EXPECT_EQ(t.lookup("G1", -kInf, -kInf, -kInf, -kInf), first);
  // NaN queries are held at the first knot on every axis, like values below the range.
  EXPECT_EQ(t.lookup("G1", kNaN, kNaN, kNaN, kNaN), first);
  EXPECT_EQ(t.lookup("G1", 9.0, 900.0, 9.0, 9000.0), last);
  // 1e300 becomes float infinity before the search, so it is held at the top like kInf.
  EXPECT_EQ(t.lookup("G1", kInf, kInf, kInf, 1e300), last);
}

TEST_F(BcTableFiles, BccrDragModelPicksThePlane) {
  auto two = BcCorrectionTable::load(write("two.bin", bccr_file_bytes(bccr_grid())));
  GridSpec single = bccr_grid();
  single.drag_types = 1;
  single.fill(coded_value);
  // A one-plane table ignores the drag name: every case reads plane 0.
  auto one = BcCorrectionTable::load(write("one.bin", bccr_file_bytes(single)));
  ASSERT_TRUE(two && one);
  const struct {
    const char* drag_type;
    std::size_t plane;
  } cases[] = {{"G1", 0}, {"g1", 0}, {"G7", 1}, {"g6", 1}, {"G1 ", 1}, {"", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drag_type);
    EXPECT_EQ(two->lookup(c.drag_type, 0.2, 150, 1.0, 1000), coded_value(c.plane, 0, 0, 0, 0));
    EXPECT_EQ(one->lookup(c.drag_type, 0.2, 150, 1.0, 1000), coded_value(0, 0, 0, 0, 0));
  }
}

TEST(BcCorrectionTable, DimensionsText) {
  BcCorrectionTable table;
  table.bcs.resize(10);
  table.weights.resize(8);
  table.lengths.resize(6);
  table.velocities.resize(40);
  table.drag_types = 2;
  // The axis sizes in BC, weight, length and velocity order, then the plane count, joined by x.
  EXPECT_EQ(table.dimensions_str(), "10x8x6x40x2");
}

// ---- Shared interpolation ----------------------------------------------------

TEST(GridInterpolation, AxisIndexAndFraction) {
  // interp_idx gives the index of the lower knot of the chosen interval and the fraction into it;
  // the cases read as (index, fraction).
  const std::vector<float> axis = {1.0f, 2.0f, 4.0f, 8.0f};
  // An inner knot lands at fraction 1 of the interval below it, and a query at or past the last
  // knot takes the last interval at fraction 1. A single-value axis, NaN or a value below the axis
  // gives (0, 0). On knots 1, 2, 4, 8, x = 3 is halfway from 2 to 4, so (1, 0.5). The flat segment
  // is passed over, so 2.5 lands in [2, 3].
  const struct {
    const char* name;
    std::vector<float> axis;
    float x;
    std::size_t index;
    double fraction;
  } cases[] = {
      {"single value", {5.0f}, 7.0f, 0, 0.0},
      {"NaN", axis, kFloatNaN, 0, 0.0},
      {"first value", axis, 1.0f, 0, 0.0},
      {"below", axis, -3.0f, 0, 0.0},
      {"last value", axis, 8.0f, 2, 1.0},
      {"above", axis, 1e30f, 2, 1.0},
      {"interior hit lands on top of the segment below", axis, 4.0f, 1, 1.0},
      {"between", axis, 3.0f, 1, 0.5},
      {"flat segment", {1.0f, 2.0f, 2.0f, 3.0f}, 2.5f, 2, 0.5},
      {"segment that does not rise", {1.0f, kFloatNaN, 3.0f}, 2.0f, 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [index, fraction] = Bc5dTable::interp_idx(c.axis, c.x);
    EXPECT_EQ(index, c.index);
    EXPECT_DOUBLE_EQ(fraction, c.fraction);
  }
}

TEST(GridInterpolation, QueriesBeyondTheFloatRangeBecomeInfinite) {
  const float max = std::numeric_limits<float>::max();
  EXPECT_EQ(engine::bc_grid_file::to_f32_query(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(engine::bc_grid_file::to_f32_query(-1e300), -std::numeric_limits<float>::infinity());
  // 0x1.ffffffp127 lies exactly halfway between the largest float and 2^128, so
  // round-to-nearest-even gives infinity; 0x1.fffffefffp127 is just below halfway and gives the
  // largest float.
  EXPECT_EQ(engine::bc_grid_file::to_f32_query(0x1.ffffffp127), std::numeric_limits<float>::infinity());
  EXPECT_EQ(engine::bc_grid_file::to_f32_query(0x1.fffffefffp127), max);
  EXPECT_TRUE(std::isnan(engine::bc_grid_file::to_f32_query(kNaN)));
  EXPECT_EQ(engine::bc_grid_file::to_f32_query(0.1), 0.1f);
}

// ---- BC5D ------------------------------------------------------------------

TEST_F(BcTableFiles, Bc5dFaultsAreReportedFirstInFileOrder) {
  using Kind = Bc5dTableError::Kind;
  const GridSpec grid = bc5d_grid();
  // Every case uses the same grid, caliber 0.308 and label t, changing one header field or cutting
  // the file.
  const auto file = [&](FileFaults faults) { return bc5d_file_bytes(grid, 0.308f, "t", faults); };
  // BC5D reports faults in the same order with an 80-byte header, and io_text stays empty for
  // kinds other than Io. Unlike BCCR, a stored checksum of 0 is still checked.
  const struct {
    const char* name;
    std::string bytes;
    Kind kind;
    std::string io_text;
  } cases[] = {
      {"BCCR magic", file({.magic = "BCCR"}), Kind::InvalidMagic, ""},
      {"version 1", file({.version = 1}), Kind::UnsupportedVersion, ""},
      {"header cut short", file({.cut_to_bytes = 79}), Kind::Io, "unexpected end of file"},
      {"a count of 0", file({.counts = {{2, 3, 2, 3, 0}}}), Kind::InvalidDimensions, ""},
      {"one axis above the limit", file({.counts = {{2, 64'000'001, 2, 3, 2}}}), Kind::Io,
       "f32 array length too large"},
      {"axis count larger than the file", file({.counts = {{2, 3, 2, 60'000'000, 1}}}), Kind::Io,
       "unexpected end of file"},
      {"data cut short", file({.cut_to_bytes = header_and_axes_bytes(grid, 80) + 4}), Kind::Io,
       "unexpected end of file"},
      {"a stored 0 is checked too", file({.checksum = 0}), Kind::ChecksumMismatch, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = Bc5dTable::load(write("bc5d_308.bin", c.bytes));
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().kind, c.kind);
    EXPECT_EQ(table.error().io_text, c.io_text);
  }
  auto version = Bc5dTable::load(write("v.bin", file({.version = 1})));
  // UnsupportedVersion carries the version read from the file; only version 2 loads.
  EXPECT_EQ(version.error().version_found, 1u);
}

TEST_F(BcTableFiles, Bc5dChecksumCoversAxesAndData) {
  const GridSpec grid = bc5d_grid();
  const std::string bytes = bc5d_file_bytes(grid, 0.308f, "t");
  // Byte 80 is the first axis value, and 80 + 10 × 4 + 1 = 121 falls inside the first data value,
  // so the BC5D checksum covers both.
  for (const std::size_t changed : {std::size_t{80}, header_and_axes_bytes(grid, 80) + 1}) {
    std::string broken = bytes;
    broken[changed] ^= 0x01;
    auto table = Bc5dTable::load(write("table.bin", broken));
    ASSERT_FALSE(table) << changed;
    EXPECT_EQ(table.error().kind, Bc5dTableError::Kind::ChecksumMismatch);
    // The stored checksum sits in header bytes 48 to 51, read little-endian, and the error reports
    // it unchanged next to the recomputed one.
    EXPECT_EQ(table.error().stored_checksum,
              static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[48]) |
                                         static_cast<unsigned char>(bytes[49]) << 8 |
                                         static_cast<unsigned char>(bytes[50]) << 16 |
                                         static_cast<unsigned char>(bytes[51]) << 24));
    EXPECT_NE(table.error().computed_checksum, table.error().stored_checksum);
  }
}

TEST_F(BcTableFiles, Bc5dHeaderValues) {
  const GridSpec grid = bc5d_grid();
  // The 16-byte label loses its trailing NULs but keeps an interior one, and a byte that is not
  // valid UTF-8 becomes U+FFFD (EF BF BD). Sixteen printable bytes fill the field with no
  // terminator.
  const struct {
    std::string label_bytes;
    std::string label;
  } cases[] = {
      {std::string("test") + std::string(12, '\0'), "test"},
      {"Hornady\xFF" "ELD", "Hornady\xEF\xBF\xBD" "ELD"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"sixteen bytes!!!", "sixteen bytes!!!"},
  };
  for (const auto& c : cases) {
    auto table = Bc5dTable::load(write("t.bin", bc5d_file_bytes(grid, 0.308f, c.label_bytes)));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->label, c.label);
    EXPECT_EQ(table->caliber, 0.308f);
    EXPECT_EQ(table->version, 2u);
    // BC5D's dimension text names the axis order after the counts, unlike the bare BCCR form.
    EXPECT_EQ(table->dimensions_str(),
              "2x3x2x3x2 (weight x bc x muzzle_vel x current_vel x drag_types)");
  }
}

TEST_F(BcTableFiles, Bc5dLookupIsHeldToHalfAndOneAndAHalf) {
  GridSpec grid = bc5d_grid();
  grid.drag_types = 1;
  // Refills the one-plane grid with one value and looks up an interior point, so interpolation
  // yields that value before the lookup holds it.
  const auto uniform = [&](float value) {
    grid.fill([&](auto...) { return value; });
    auto table = Bc5dTable::load(write("u.bin", bc5d_file_bytes(grid, 0.308f, "u")));
    EXPECT_TRUE(table);
    return table->lookup("G7", 175, 0.3, 2800, 1200);
  };
  // Results are held to [0.5, 1.5]: 2.0 gives 1.5 and 0.2 gives 0.5, while NaN and infinity give
  // 1.0 rather than either bound.
  EXPECT_EQ(uniform(2.0f), 1.5);
  EXPECT_EQ(uniform(0.2f), 0.5);
  EXPECT_EQ(uniform(std::numeric_limits<float>::quiet_NaN()), 1.0);
  EXPECT_EQ(uniform(std::numeric_limits<float>::infinity()), 1.0);
  EXPECT_DOUBLE_EQ(uniform(1.25f), 1.25);
}

TEST_F(BcTableFiles, Bc5dDragModelPicksThePlane) {
  const GridSpec grid = bc5d_grid();
  auto table = Bc5dTable::load(write("t.bin", bc5d_file_bytes(grid, 0.308f, "t")));
  ASSERT_TRUE(table);
  // The first grid point stores 0.8 + 0.1 × plane.
  const double plane0 = table->lookup("G1", 150, 0.2, 2500, 500);
  const double plane1 = table->lookup("G7", 150, 0.2, 2500, 500);
  EXPECT_FLOAT_EQ(plane0, 0.8);
  EXPECT_FLOAT_EQ(plane1, 0.9);
  for (const char* g7 : {"g7", "G7"}) EXPECT_EQ(table->lookup(g7, 150, 0.2, 2500, 500), plane1);
  // Here only G7, in either case, picks plane 1; every other name falls to plane 0, G6, a trailing
  // space, g77 and the empty string included, the reverse of BCCR's default.
  for (const char* other : {"G1", "G6", "G7 ", "g77", ""}) {
    EXPECT_EQ(table->lookup(other, 150, 0.2, 2500, 500), plane0) << other;
  }
}

TEST(Bc5dCaliberKey, RoundsHalvesAwayFromZeroAndSaturates) {
  const struct {
    double caliber;
    std::int32_t key;
  } cases[] = {
      {0.308, 308},
      {0.3084, 308},
      {0.3085, 309},
      {0.022, 22},
      {-0.0005, -1},
      {0.0, 0},
      {kNaN, 0},
      {1e300, 2147483647},
      {-kInf, -2147483647 - 1},
      {2147483.647, 2147483647},
  };
  // The key is caliber × 1000 rounded half away from zero and clamped to int32, with NaN giving 0:
  // 0.3085 gives 309, −0.0005 gives −1, −kInf gives the int32 minimum.
  for (const auto& c : cases) EXPECT_EQ(engine::bc_table_5d::caliber_key(c.caliber), c.key) << c.caliber;
}

TEST(Bc5dFileNames, ThreePatternsPerKey) {
  using Names = std::array<std::string, 3>;
  // The names are the plain decimal, the decimal padded to three characters with the sign counted
  // (−5 gives -05), and a 0 put before the plain decimal (308 gives 0308, −5 gives 0-5).
  EXPECT_EQ(engine::bc_table_5d::table_file_names(308),
            (Names{"bc5d_308.bin", "bc5d_308.bin", "bc5d_0308.bin"}));
  EXPECT_EQ(engine::bc_table_5d::table_file_names(22),
            (Names{"bc5d_22.bin", "bc5d_022.bin", "bc5d_022.bin"}));
  EXPECT_EQ(engine::bc_table_5d::table_file_names(0), (Names{"bc5d_0.bin", "bc5d_000.bin", "bc5d_00.bin"}));
  EXPECT_EQ(engine::bc_table_5d::table_file_names(-5),
            (Names{"bc5d_-5.bin", "bc5d_-05.bin", "bc5d_0-5.bin"}));
}

TEST_F(BcTableFiles, Bc5dManagerFindsAndKeepsTablesByKey) {
  const GridSpec grid = bc5d_grid();
  // The four files match different patterns: 308 the plain name, 22 and 0 the three-character one,
  // 224 the one with a leading 0.
  write("bc5d_308.bin", bc5d_file_bytes(grid, 0.308f, "308"));
  write("bc5d_022.bin", bc5d_file_bytes(grid, 0.022f, "22"));
  write("bc5d_0224.bin", bc5d_file_bytes(grid, 0.224f, "224"));
  write("bc5d_000.bin", bc5d_file_bytes(grid, 0.0f, "zero"));
  Bc5dTableManager manager(dir_.path());

  auto t308 = manager.get_table(0.308);
  ASSERT_TRUE(t308);
  EXPECT_EQ((*t308)->label, "308");
  // 0.3084 has the same key and is served from the cache, even once the
  // file is gone.
  std::filesystem::remove(dir_.path() / "bc5d_308.bin");
  auto again = manager.get_table(0.3084);
  ASSERT_TRUE(again);
  // The cache hands back the same table object for every caliber whose key is 308.
  EXPECT_EQ(*again, *t308);
  // manager.lookup goes through the same cached table, so it succeeds with the file gone.
  EXPECT_TRUE(manager.lookup(0.3084, "G1", 175, 0.3, 2800, 1200));

  EXPECT_EQ((*manager.get_table(0.022))->label, "22");
  EXPECT_EQ((*manager.get_table(0.224))->label, "224");
  // NaN maps to key 0 and so to bc5d_000.bin.
  EXPECT_EQ((*manager.get_table(kNaN))->label, "zero");

  // 0.3085 rounds to key 309, which has no file; the error keeps the caliber as given.
  auto missing = manager.get_table(0.3085);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, Bc5dTableError::Kind::TableNotFound);
  EXPECT_EQ(missing.error().caliber_in, 0.3085);
  // With no directory there is no file to search, and the result is TableNotFound.
  auto no_dir = Bc5dTableManager(std::nullopt).lookup(0.308, "G1", 175, 0.3, 2800, 1200);
  ASSERT_FALSE(no_dir);
  EXPECT_EQ(no_dir.error().kind, Bc5dTableError::Kind::TableNotFound);
}

TEST_F(BcTableFiles, Bc5dManagerRetriesAFailedLoad) {
  const GridSpec grid = bc5d_grid();
  const std::string good = bc5d_file_bytes(grid, 0.308f, "good");
  // The first 100 bytes of the table cut it short, so each attempt fails with Io.
  write("bc5d_308.bin", good.substr(0, 100));
  Bc5dTableManager manager(dir_.path());
  // A second attempt still reports Io, so a failure is not kept in the cache in place of a table.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto failed = manager.lookup(0.308, "G1", 175, 0.3, 2800, 1200);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, Bc5dTableError::Kind::Io);
  }
  write("bc5d_308.bin", good);
  // Once the file is whole the next lookup loads it.
  EXPECT_TRUE(manager.lookup(0.308, "G1", 175, 0.3, 2800, 1200));

  // A file of the same size put in place of a broken one (as a download
  // does, by renaming) is read again too.
  Bc5dTableManager second(dir_.path());
  // Only the checksum field differs from good, so both files have the same size.
  write("bc5d_308.bin", bc5d_file_bytes(grid, 0.308f, "good", {.checksum = 7}));
  auto mismatch = second.get_table(0.308);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().kind, Bc5dTableError::Kind::ChecksumMismatch);
  // The good file renamed over the broken one is picked up on the next call.
  std::filesystem::rename(write("incoming.tmp", good), dir_.path() / "bc5d_308.bin");
  EXPECT_TRUE(second.get_table(0.308));
}

TEST_F(BcTableFiles, Bc5dManagerLoadsAGivenFileUnderTheCalibersKey) {
  const GridSpec grid = bc5d_grid();
  const auto fetched = write("download-1234.tmp", bc5d_file_bytes(grid, 0.308f, "fetched"));
  Bc5dTableManager manager(std::nullopt);
  // A 4-byte file holding only the magic fails as a short read.
  auto broken = manager.load_table_file(0.308, write("broken.tmp", "BC5D"));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind, Bc5dTableError::Kind::Io);
  auto loaded = manager.load_table_file(0.308, fetched);
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)->label, "fetched");
  // A table loaded from any path is cached under its caliber's key 308, so 0.3081 returns the same
  // object even with no directory.
  EXPECT_EQ(*manager.get_table(0.3081), *loaded);
}

}  // namespace
}  // namespace orvane::testing
