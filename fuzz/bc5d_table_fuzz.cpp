// libFuzzer target: the BC5D table reader on arbitrary files, then lookups
// with NaN, infinite and grid-value queries on every table it accepts (each
// must answer within [0.5, 1.5]). The checksum always covers the axes and
// data, so an input whose first byte is odd has its checksum field set to
// the right value first: the fuzzer can then reach past the check.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/bc_table_5d.h"
#include "fuzz/grid_probes.h"
#include "fuzz/memory_file.h"

namespace {

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// Stores the CRC-32 of the axes and data the header's counts describe.
void fix_checksum(std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kHeader = 80;
  if (bytes.size() < kHeader) return;
  std::uint64_t axis_values = 0;
  std::uint64_t product = u32_at(bytes, 36);
  for (std::size_t offset : {20, 24, 28, 32}) {
    axis_values += u32_at(bytes, offset);
    if (__builtin_mul_overflow(product, std::uint64_t{u32_at(bytes, offset)}, &product)) return;
  }
  const std::uint64_t body = (axis_values + product) * 4;
  if (body > bytes.size() - kHeader) return;
  const auto crc = static_cast<std::uint32_t>(crc32_z(0L, bytes.data() + kHeader, body));
  for (int i = 0; i < 4; ++i) bytes[48 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if (data[0] & 1) fix_checksum(bytes);
  static MemoryFile file;
  const auto& path = file.hold(bytes.data(), bytes.size());
  orvane::engine::bc_table_5d::Bc5dTableManager manager(std::nullopt);
  auto table = manager.load_table_file(0.308, path);
  if (!table) return 0;
  const auto& t = **table;
  std::size_t values = t.drag_types;
  for (const auto* axis : {&t.weights, &t.bcs, &t.muzzle_vels, &t.current_vels}) {
    if (axis->empty()) std::abort();
    values *= axis->size();
  }
  if (values != t.data.size()) std::abort();
  (void)t.dimensions_str();
  for (const char* drag_type : {"G1", "g7", "G7x"}) {
    for_each_grid_probe({&t.weights, &t.bcs, &t.muzzle_vels, &t.current_vels},
                        [&](const std::array<double, 4>& q) {
                          auto m = manager.lookup(0.3084, drag_type, q[0], q[1], q[2], q[3]);
                          if (!m || !(*m >= 0.5 && *m <= 1.5)) std::abort();
                        });
  }
  return 0;
}
