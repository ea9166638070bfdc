// libFuzzer target: the NumPy .npy reader of drag-table files on arbitrary
// files. Whatever it accepts must hold at least one point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/drag.h"
#include "fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  auto points = orvane::engine::drag::read_npy_drag_points(file.hold(data, size));
  if (points && points->empty()) std::abort();
  return 0;
}
