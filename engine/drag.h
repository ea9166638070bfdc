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
// loops, whatever a table holds, and allocates nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"

namespace orvane {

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
  static Result<DragTable> try_new(std::vector<double> mach, std::vector<double> cd);

  // Builds a table without any check (standard curves and drag-table files).
  static DragTable from_points(std::span<const DragPoint> points);
  static DragTable unchecked(std::vector<double> mach, std::vector<double> cd);

  // Drag coefficient at a Mach number: constant beyond both ends, linear in
  // the first and last interval, cubic Hermite inside. NaN in, NaN out.
  double interpolate(double mach) const;

  DragTable clone() const { return *this; }

  const std::vector<double>& mach() const { return mach_; }
  const std::vector<double>& cd() const { return cd_; }
  std::size_t size() const { return mach_.size() < cd_.size() ? mach_.size() : cd_.size(); }

  friend bool operator==(const DragTable&, const DragTable&) = default;

 private:
  DragTable(std::vector<double> mach, std::vector<double> cd)
      : mach_(std::move(mach)), cd_(std::move(cd)) {}

  std::vector<double> mach_;
  std::vector<double> cd_;
};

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
std::string_view g1_drag_text();
std::string_view g7_drag_text();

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

// The points of a NumPy `.npy` file holding a two-dimensional float64 array
// with at least one row and two columns (column 0 Mach, column 1 Cd). Every
// count in the header is checked against the bytes in the file before
// anything is allocated.
Result<std::vector<DragPoint>> read_npy_drag_points(const std::filesystem::path& path);

// The points of a CSV drag table: the first record is a header, later records
// need as many fields as the header, fields are read untrimmed.
Result<std::vector<DragPoint>> read_csv_drag_points(const std::filesystem::path& path);

}  // namespace drag

using drag::DragTable;

}  // namespace orvane
