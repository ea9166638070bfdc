// Drag curves: the Mach/drag-coefficient tables the force model reads.
//
// A DragTable owns two parallel columns (Mach number, drag coefficient).
// Curves that come from outside the program (custom decks, saved profiles,
// imported profiles) are built through DragTable::try_new, which refuses a
// curve that is not strictly ascending in Mach, has fewer than two points or
// holds a non-finite or non-positive drag coefficient, with a message naming
// the row. The four standard curves (G1, G6, G7, G8) are process-wide
// read-only tables built once, on first use, in a thread-safe way; G6 and G8
// may come from a `drag_tables` directory (NumPy `.npy`, else CSV), whose
// points are taken as they stand. Interpolation never reads out of bounds or
// loops, whatever a table holds, and allocates nothing. A DragCursor
// interpolates along one flight, remembering the interval of its last
// lookup, with exactly the table's values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace orvane::engine {

// The standard drag curve a ballistic coefficient refers to. The codes 1, 2,
// 6 and 7 have no name; the force model treats them as G1.
enum class DragModel : std::uint8_t { G1 = 0, G6 = 3, G7 = 4, G8 = 5 };

namespace drag {

// One (Mach number, drag coefficient) point.
struct DragPoint {
  double mach = 0.0;
  double cd = 0.0;
};

class DragTable {
 public:
  // An empty table; interpolation yields 0.5 everywhere.
  DragTable() = default;

  // The validating constructor for curves from outside the program. Takes
  // both columns; the error text names the first fault found.
  static base::Result<DragTable> try_new(std::vector<double> mach, std::vector<double> cd);

  // Builds a table without any check (standard curves and drag-table files).
  static DragTable from_points(std::span<const DragPoint> points);
  static DragTable unchecked(std::vector<double> mach, std::vector<double> cd);

  // Drag coefficient at a Mach number: constant beyond both ends, linear in
  // the first and last interval, cubic Hermite inside. NaN in, NaN out.
  double interpolate(double mach) const;

  // True when every Mach number rises strictly above the one before (always
  // so for a table from try_new; a table built unchecked may not be). Only
  // the rows both columns have count.
  bool strictly_ascending() const { return strictly_ascending_; }

  DragTable clone() const { return *this; }

  const std::vector<double>& mach() const { return mach_; }
  const std::vector<double>& cd() const { return cd_; }
  std::size_t size() const { return mach_.size() < cd_.size() ? mach_.size() : cd_.size(); }

  friend bool operator==(const DragTable&, const DragTable&) = default;

 private:
  friend class DragCursor;

  DragTable(std::vector<double> mach, std::vector<double> cd);

  // The curve on one interval [mach[i], mach[i+1]]: everything about it that
  // does not depend on the Mach number looked up.
  struct Interval {
    enum class Shape : std::uint8_t { Flat, Linear, Hermite };
    std::size_t index = 0;
    Shape shape = Shape::Flat;
    double mach_lo = 0.0;
    double mach_hi = 0.0;
    double span = 0.0;     // mach_hi − mach_lo
    double cd_lo = 0.0;
    double cd_hi = 0.0;
    double cd_rise = 0.0;  // cd_hi − cd_lo
    double tangent_lo = 0.0;
    double tangent_hi = 0.0;
    double value_at(double mach) const;
  };
  // The index i of the interval holding `mach`, for a Mach number strictly
  // inside the table's range.
  std::size_t interval_index(double mach) const;
  Interval interval(std::size_t i) const;

  std::vector<double> mach_;
  std::vector<double> cd_;
  bool strictly_ascending_ = true;
};

// Interpolation on one table that remembers the interval of the previous
// lookup. Along one flight the Mach number changes slowly, so most lookups
// fall in the same interval and skip the search and the tangents. The
// values are exactly those of DragTable::interpolate. One cursor serves one
// caller at a time; the table must outlive it. A cursor made for a single
// lookup (`remember` false) just interpolates, without the bookkeeping.
class DragCursor {
 public:
  explicit DragCursor(const DragTable& table, bool remember = true)
      : table_(&table), remember_(remember) {}

  double interpolate(double mach) {
    if (mach > reuse_above_ && mach <= reuse_up_to_) return interval_->value_at(mach);
    return interpolate_and_remember(mach);
  }

 private:
  double interpolate_and_remember(double mach);

  const DragTable* table_;
  bool remember_;
  // Mach numbers in (reuse_above_, reuse_up_to_] lie strictly inside the
  // table's range and in the remembered interval. Empty until the first
  // lookup inside a strictly ascending table; other tables search every
  // time.
  double reuse_above_ = std::numeric_limits<double>::infinity();
  double reuse_up_to_ = -std::numeric_limits<double>::infinity();
  std::optional<DragTable::Interval> interval_;  // the last one looked up
};

inline double DragTable::Interval::value_at(double x) const {
  if (shape == Shape::Flat) return cd_lo;
  const double t = (x - mach_lo) / span;
  if (shape == Shape::Linear) return cd_lo + cd_rise * t;
  const double t2 = t * t;
  const double t3 = t2 * t;
  return (2.0 * t3 - 3.0 * t2 + 1.0) * cd_lo + (t3 - 2.0 * t2 + t) * tangent_lo +
         (3.0 * t2 - 2.0 * t3) * cd_hi + (t3 - t2) * tangent_hi;
}

// The standard curves, each built on its first use and shared afterwards.
const DragTable& g1_drag_table();
const DragTable& g6_drag_table();
const DragTable& g7_drag_table();
const DragTable& g8_drag_table();
// The standard curve of a drag model (unnamed codes give G1).
const DragTable& standard_drag_table(DragModel model);

// Built-in points of the standard curves and the fallbacks of the G1 and G7
// texts.
std::span<const DragPoint> builtin_g6_points();
std::span<const DragPoint> builtin_g8_points();
std::span<const DragPoint> g1_fallback_points();
std::span<const DragPoint> g7_fallback_points();

// Reads "mach,cd" lines (no header); unreadable lines are skipped, and a text
// without a single usable line gives the fallback points.
DragTable parse_embedded_drag_table(std::string_view text, std::span<const DragPoint> fallback);

// The first of ../drag_tables, ../../drag_tables, ../../../drag_tables and
// drag_tables (relative to the working directory) that is a directory.
std::optional<std::filesystem::path> find_drag_tables_dir();

// Reads table `name` ("g6" or "g8") from `directory`: NAME.npy, else
// NAME.csv, else the fallback points. Never fails.
DragTable load_drag_table(const std::filesystem::path& directory, std::string_view name,
                          std::span<const DragPoint> fallback);

// A G6 or G8 table has about eighty points; a file larger than this is not
// one, and is not read.
inline constexpr std::uint64_t kMaxDragTableFileBytes = 4 * 1024 * 1024;

// The points of a NumPy `.npy` file holding a two-dimensional float64 array
// with at least one row and two columns (column 0 Mach, column 1 Cd). Every
// count in the header is checked against the bytes in the file before
// anything is allocated.
base::Result<std::vector<DragPoint>> read_npy_drag_points(const std::filesystem::path& path);

// The points of a CSV drag table: the first record is a header, later records
// need as many fields as the header, fields are read untrimmed.
base::Result<std::vector<DragPoint>> read_csv_drag_points(const std::filesystem::path& path);

}  // namespace drag

using drag::DragTable;

}  // namespace orvane::engine
