/*
 * Builds and queries tables of drag coefficient (Cd) by Mach number. try_new checks the columns,
 * while from_points and unchecked accept them as given; every constructor notes whether Mach
 * strictly ascends. A lookup clamps to the end values, finds the interval by binary search, and
 * blends linearly on the two end intervals and with a cubic Hermite curve inside. DragCursor keeps
 * the last interval and records a Mach range in which it stays valid. The standard tables come
 * from embedded text or from npy or csv files in a drag_tables directory, fall back to built-in
 * point lists, and are each built once.
 */
#include "engine/drag.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <system_error>

#include "base/decimal_reader.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "engine/drag_data.h"

namespace orvane::engine::drag {
namespace {

// Mach spans narrower than this count as zero: the interval takes its lower Cd, and a neighbouring
// span that narrow drops the Hermite blend to linear, so nothing is divided by a near-zero span.
constexpr double kFlatSpan = 1e-12;

}  // namespace

// ---------------------------------------------------------------- tables

base::Result<DragTable> DragTable::try_new(std::vector<double> mach, std::vector<double> cd) {
  // The length check comes first so the row loops below can index both columns with the same i.
  if (mach.size() != cd.size()) {
    return base::Err("drag table has " + std::to_string(mach.size()) + " Mach values but " +
               std::to_string(cd.size()) + " Cd values; the columns must be equal length");
  }
  // At least one interval is needed, and interval_index clamps to n − 2.
  if (mach.size() < 2) {
    return base::Err("drag table needs at least 2 points, got " + std::to_string(mach.size()));
  }
  for (std::size_t i = 0; i < mach.size(); ++i) {
    const std::string row = std::to_string(i + 1);
    if (!std::isfinite(mach[i]) || mach[i] < 0.0) {
      return base::Err("drag table Mach at row " + row + " must be finite and >= 0, got " +
                 base::format_number(mach[i]));
    }
    // Equal neighbours fail too, e.g. 0.9 followed by 0.9.
    if (i > 0 && !(mach[i] > mach[i - 1])) {
      return base::Err("drag table Mach must strictly ascend; row " + row + " (" +
                 base::format_number(mach[i]) + ") <= row " + std::to_string(i) + " (" +
                 base::format_number(mach[i - 1]) + ")");
    }
  }
  for (std::size_t i = 0; i < cd.size(); ++i) {
    // Written as !(cd > 0) so zero and negative values are rejected.
    if (!std::isfinite(cd[i]) || !(cd[i] > 0.0)) {
      return base::Err("drag table Cd at row " + std::to_string(i + 1) +
                 " must be finite and > 0, got " + base::format_number(cd[i]));
    }
  }
  return DragTable(std::move(mach), std::move(cd));
}

// No checks here; the built-in lists and points read from files go through this path.
DragTable DragTable::from_points(std::span<const DragPoint> points) {
  std::vector<double> mach;
  std::vector<double> cd;
  mach.reserve(points.size());
  cd.reserve(points.size());
  for (const DragPoint& p : points) {
    mach.push_back(p.mach);
    cd.push_back(p.cd);
  }
  return DragTable(std::move(mach), std::move(cd));
}

// Used for tables parsed from embedded text, which are kept as read.
DragTable DragTable::unchecked(std::vector<double> mach, std::vector<double> cd) {
  return DragTable(std::move(mach), std::move(cd));
}

DragTable::DragTable(std::vector<double> mach, std::vector<double> cd)
    : mach_(std::move(mach)), cd_(std::move(cd)) {
  const std::size_t n = size();
  // Any equal or falling step gives false, which turns off the cursor's reuse range; tables of 0
  // or 1 points stay true.
  strictly_ascending_ = true;
  for (std::size_t i = 1; i < n; ++i)
    if (!(mach_[i] > mach_[i - 1])) strictly_ascending_ = false;
}

std::size_t DragTable::interval_index(double x) const {
  // Tables read from files are not validated: they may be unsorted or hold
  // NaN. The index stays within [0, n − 2] whatever they hold, and the
  // search always halves its range, so it ends.
  const std::size_t n = size();
  const double* m = mach_.data();
  // First index j with m[j] >= x (branch-free lower bound: the window
  // [first, first + len) only shrinks and never leaves the table); the
  // interval is [j−1, j].
  const double* first = m;
  std::size_t len = n;
  while (len > 1) {
    const std::size_t half = len / 2;
    // Example: Mach {0, 0.5, 1, 1.5} and x = 0.7. With len 4, half 2, m[1] = 0.5 < 0.7 moves first
    // to index 2 and len becomes 2. With half 1, m[2] = 1.0 is not below 0.7, so len becomes 1.
    // Then j = 2 and i = 1, the interval [0.5, 1].
    first += first[half - 1] < x ? half : 0;
    len -= half;
  }
  // One more step is added when even the last remaining value lies below x.
  const std::size_t j = static_cast<std::size_t>(first - m) + (*first < x ? 1 : 0);
  std::size_t i = j == 0 ? 0 : j - 1;
  // Callers return before this for tables under 2 points, so n − 2 does not wrap.
  if (i > n - 2) i = n - 2;
  return i;
}

DragTable::Interval DragTable::interval(std::size_t i) const {
  const std::size_t n = size();
  const double* m = mach_.data();
  const double* c = cd_.data();
  Interval iv;
  iv.index = i;
  iv.mach_lo = m[i];
  iv.mach_hi = m[i + 1];
  iv.span = m[i + 1] - m[i];
  iv.cd_lo = c[i];
  iv.cd_hi = c[i + 1];
  iv.cd_rise = c[i + 1] - c[i];
  if (std::fabs(iv.span) < kFlatSpan) {
    iv.shape = Interval::Shape::Flat;
    return iv;
  }
  iv.shape = Interval::Shape::Linear;
  // The first and last intervals lack a neighbour on one side, so they stay linear.
  if (i == 0 || i == n - 2) return iv;
  const double span0 = m[i + 1] - m[i - 1];
  const double span1 = m[i + 2] - m[i];
  if (std::fabs(span0) < kFlatSpan || std::fabs(span1) < kFlatSpan) return iv;
  iv.shape = Interval::Shape::Hermite;
  // Each tangent is the slope across the two neighbouring points, times this interval's span,
  // because t runs over [0, 1] rather than Mach.
  iv.tangent_lo = iv.span * (c[i + 1] - c[i - 1]) / span0;
  iv.tangent_hi = iv.span * (c[i + 2] - c[i]) / span1;
  return iv;
}

double DragTable::interpolate(double x) const {
  const std::size_t n = size();
  // An empty table answers a Cd of 0.5.
  if (n == 0) return 0.5;
  if (std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
  const double* m = mach_.data();
  const double* c = cd_.data();
  // Outside the table the end Cd is held; there is no extrapolation.
  if (n == 1 || x <= m[0]) return c[0];
  if (x >= m[n - 1]) return c[n - 1];
  // The same arithmetic as interval(i).value_at(x), written out: a single
  // lookup does not pay for building the interval record.
  const std::size_t i = interval_index(x);
  const double h = m[i + 1] - m[i];
  if (std::fabs(h) < kFlatSpan) return c[i];
  // t runs from 0 at m[i] to 1 at m[i+1].
  const double t = (x - m[i]) / h;
  const double linear = c[i] + (c[i + 1] - c[i]) * t;
  if (i == 0 || i == n - 2) return linear;
  const double span0 = m[i + 1] - m[i - 1];
  const double span1 = m[i + 2] - m[i];
  if (std::fabs(span0) < kFlatSpan || std::fabs(span1) < kFlatSpan) return linear;
  const double d0 = h * (c[i + 1] - c[i - 1]) / span0;
  const double d1 = h * (c[i + 2] - c[i]) / span1;
  const double t2 = t * t;
  const double t3 = t2 * t;
  // The Hermite basis returns c[i] at t = 0 and c[i+1] at t = 1, so the curve meets the table
  // points and joins the neighbouring intervals.
  return (2.0 * t3 - 3.0 * t2 + 1.0) * c[i] + (t3 - 2.0 * t2 + t) * d0 +
         (3.0 * t2 - 2.0 * t3) * c[i + 1] + (t3 - t2) * d1;
}

double DragCursor::interpolate_and_remember(double x) {
  const DragTable& table = *table_;
  // A cursor made without remembering behaves exactly like the table.
  if (!remember_) return table.interpolate(x);
  const std::size_t n = table.size();
  if (n == 0) return 0.5;
  if (std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
  if (n == 1 || x <= table.mach_[0]) return table.cd_[0];
  if (x >= table.mach_[n - 1]) return table.cd_[n - 1];
  const std::size_t i = table.interval_index(x);
  // The interval record is rebuilt only when the search lands in a different interval.
  if (!interval_ || i != interval_->index) interval_ = table.interval(i);
  // In a strictly ascending table the search's interval i is the one with
  // mach[i] < x <= mach[i+1], so a later Mach number in that range needs no
  // search. The last interval stops short of the last Mach number, which
  // takes the end value.
  if (table.strictly_ascending_) {
    reuse_above_ = interval_->mach_lo;
    reuse_up_to_ = i + 2 < n ? interval_->mach_hi
                             : std::nextafter(interval_->mach_hi,
                                              -std::numeric_limits<double>::infinity());
  }
  return interval_->value_at(x);
}

std::span<const DragPoint> builtin_g6_points() { return data::kBuiltinG6; }
std::span<const DragPoint> builtin_g8_points() { return data::kBuiltinG8; }
std::span<const DragPoint> g1_fallback_points() { return data::kG1Fallback; }
std::span<const DragPoint> g7_fallback_points() { return data::kG7Fallback; }

DragTable parse_embedded_drag_table(std::string_view text, std::span<const DragPoint> fallback) {
  std::vector<double> mach;
  std::vector<double> cd;
  std::size_t start = 0;
  // Using <= lets a final line without a newline be read; start then passes the size and the loop
  // ends.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Strips the carriage return of CRLF text before trimming.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = base::trim_white_space(line);
    if (line.empty()) continue;
    const std::size_t comma = line.find(',');
    // Lines without a comma, such as notes, are skipped.
    if (comma == std::string_view::npos) continue;
    std::string_view second = line.substr(comma + 1);
    // Only the first two fields count; further columns are ignored.
    second = second.substr(0, second.find(','));
    const std::optional<double> m = base::read_decimal(base::trim_white_space(line.substr(0, comma)));
    const std::optional<double> c = base::read_decimal(base::trim_white_space(second));
    // Lines whose fields do not read as decimals, such as a "Mach,Cd" header, are skipped.
    if (!m || !c) continue;
    mach.push_back(*m);
    cd.push_back(*c);
  }
  // The fallback is used only when no row parsed at all.
  if (mach.empty()) return DragTable::from_points(fallback);
  return DragTable::unchecked(std::move(mach), std::move(cd));
}

// Each standard table is a function-local static: built by its first
// reader (C++ guarantees one thread builds while the others wait), then read
// without locking.
const DragTable& g1_drag_table() {
  static const DragTable table = parse_embedded_drag_table(data::kG1Text, data::kG1Fallback);
  return table;
}

const DragTable& g7_drag_table() {
  static const DragTable table = parse_embedded_drag_table(data::kG7Text, data::kG7Fallback);
  return table;
}

const DragTable& g6_drag_table() {
  static const DragTable table = [] {
    // G6 and G8 prefer a file in a drag_tables directory, which is searched once, on first use.
    if (auto dir = find_drag_tables_dir()) return load_drag_table(*dir, "g6", data::kBuiltinG6);
    return DragTable::from_points(data::kBuiltinG6);
  }();
  return table;
}

const DragTable& g8_drag_table() {
  static const DragTable table = [] {
    if (auto dir = find_drag_tables_dir()) return load_drag_table(*dir, "g8", data::kBuiltinG8);
    return DragTable::from_points(data::kBuiltinG8);
  }();
  return table;
}

const DragTable& standard_drag_table(DragModel model) {
  switch (model) {
    case DragModel::G6:
      return g6_drag_table();
    case DragModel::G7:
      return g7_drag_table();
    case DragModel::G8:
      return g8_drag_table();
    // Any code other than G6, G7 and G8 gets the G1 table.
    default:  // G1 and the unnamed codes
      return g1_drag_table();
  }
}

std::optional<std::filesystem::path> find_drag_tables_dir() {
  // Relative paths resolve against the current working directory; the first existing one wins.
  static constexpr const char* kCandidates[] = {"../drag_tables", "../../drag_tables",
                                                "../../../drag_tables", "drag_tables"};
  for (const char* candidate : kCandidates) {
    // The error_code overload makes a missing or unreadable path return false instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec)) return std::filesystem::path(candidate);
  }
  return std::nullopt;
}

DragTable load_drag_table(const std::filesystem::path& directory, std::string_view name,
                          std::span<const DragPoint> fallback) {
  const std::string base(name);
  // The npy file is tried before the csv file; a file that cannot be read or holds no points falls
  // through to the next source.
  if (auto points = read_npy_drag_points(directory / (base + ".npy")); points && !points->empty())
    return DragTable::from_points(*points);
  if (auto points = read_csv_drag_points(directory / (base + ".csv")); points && !points->empty())
    return DragTable::from_points(*points);
  return DragTable::from_points(fallback);
}

}  // namespace orvane::engine::drag
