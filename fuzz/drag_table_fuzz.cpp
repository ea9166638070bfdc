// libFuzzer target: the drag curves read from files: a --drag-table deck, a
// CSV drag table of the drag_tables directory, and the "mach,cd" text of the
// built-in curves. A deck must load or fail with a message; on every curve
// read, a remembering cursor must give exactly the table's own values along
// any sequence of lookups, inside, between and beyond the points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "commands/drag_helpers.h"
#include "engine/drag.h"
#include "fuzz/memory_file.h"

namespace {

// Equal values, or both NaN.
bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void check_lookups(const orvane::engine::drag::DragTable& table) {
  std::vector<double> probes{std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::infinity(), 0.0};
  const std::vector<double>& mach = table.mach();
  const std::size_t points = table.size() < 64 ? table.size() : 64;
  for (std::size_t i = 0; i < points; ++i) {
    probes.push_back(mach[i]);
    if (i + 1 < points) probes.push_back(mach[i] + (mach[i + 1] - mach[i]) / 3);
  }
  orvane::engine::drag::DragCursor cursor(table);
  for (const double m : probes) {
    if (!same_value(cursor.interpolate(m), table.interpolate(m))) std::abort();
  }
  for (auto it = probes.rbegin(); it != probes.rend(); ++it) {
    if (!same_value(cursor.interpolate(*it), table.interpolate(*it))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  const auto& path = file.hold(data, size);
  if (auto deck = orvane::commands::read_drag_deck(path)) {
    if (deck->size() < 2 || !deck->strictly_ascending()) std::abort();
    check_lookups(*deck);
  } else if (deck.error().empty()) {
    std::abort();
  }
  if (auto points = orvane::engine::drag::read_csv_drag_points(path)) {
    check_lookups(orvane::engine::drag::DragTable::from_points(*points));
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_lookups(orvane::engine::drag::parse_embedded_drag_table(text, orvane::engine::drag::g1_fallback_points()));
  return 0;
}
