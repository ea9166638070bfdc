// libFuzzer target: the BCCR correction-table reader on arbitrary files,
// then lookups with NaN, infinite and grid-value queries on every table it
// accepts. Loading must fail cleanly or give a table whose axes and data
// match its counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/bc_table.h"
#include "fuzz/grid_probes.h"
#include "fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  auto table = orvane::engine::bc_table::BcCorrectionTable::load(file.hold(data, size));
  if (!table) {
    (void)table.error().display();
    return 0;
  }
  const auto& t = *table;
  std::size_t values = t.drag_types;
  for (const auto* axis : {&t.bcs, &t.weights, &t.lengths, &t.velocities}) {
    if (axis->empty()) std::abort();
    values *= axis->size();
  }
  if (values != t.data.size()) std::abort();
  (void)t.dimensions_str();
  for (const char* drag_type : {"G1", "g7", "G7x"}) {
    for_each_grid_probe(
        {&t.bcs, &t.weights, &t.lengths, &t.velocities},
        [&](const std::array<double, 4>& q) { (void)t.lookup(drag_type, q[0], q[1], q[2], q[3]); });
  }
  return 0;
}
