// A small writer of BC correction table files for tests and benchmarks:
// "BCCR" version 1 and "BC5D" version 2, valid or broken on purpose (another
// magic or version, counts that lie, a checksum that is wrong or switched
// off, a file cut short). Header-only, so that the benchmarks can use it
// without the test support library.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

// One grid: four axes in file order, the drag planes and the data block.
struct GridSpec {
  std::array<std::vector<float>, 4> axes;
  std::uint32_t drag_types = 1;
  std::vector<float> data;  // empty: filled by fill_grid, or left empty on purpose

  std::size_t value_count() const {
    std::size_t n = drag_types;
    for (const auto& axis : axes) n *= axis.size();
    return n;
  }
  // Fills the data block with value(plane, i0, i1, i2, i3).
  void fill(const std::function<float(std::size_t, std::size_t, std::size_t, std::size_t,
                                      std::size_t)>& value) {
    data.clear();
    for (std::size_t p = 0; p < drag_types; ++p)
      for (std::size_t a = 0; a < axes[0].size(); ++a)
        for (std::size_t b = 0; b < axes[1].size(); ++b)
          for (std::size_t c = 0; c < axes[2].size(); ++c)
            for (std::size_t d = 0; d < axes[3].size(); ++d) data.push_back(value(p, a, b, c, d));
  }
};

// What a test may break in a written file.
struct FileFaults {
  std::optional<std::string> magic;  // 4 bytes
  std::optional<std::uint32_t> version;
  std::optional<std::array<std::uint32_t, 5>> counts;  // four axes, then the planes
  std::optional<std::uint32_t> checksum;               // stored instead of the right one
  std::optional<std::size_t> cut_to_bytes;             // the file ends here
};

namespace bc_table_files_detail {

inline void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void put_f32(std::string& bytes, std::size_t offset, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  put_u32(bytes, offset, bits);
}

inline std::string f32_bytes(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  for (std::size_t i = 0; i < values.size(); ++i) put_f32(bytes, i * 4, values[i]);
  return bytes;
}

inline std::uint32_t crc_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(0L, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Header, axes and data with the counts at `count_offsets` (axes, planes).
inline std::string grid_bytes(const GridSpec& grid, std::string header,
                              const std::array<std::size_t, 5>& count_offsets,
                              std::size_t checksum_offset, bool checksum_covers_axes,
                              const FileFaults& faults) {
  std::array<std::uint32_t, 5> counts{};
  for (std::size_t a = 0; a < 4; ++a) counts[a] = static_cast<std::uint32_t>(grid.axes[a].size());
  counts[4] = grid.drag_types;
  if (faults.counts) counts = *faults.counts;
  for (std::size_t i = 0; i < 5; ++i) put_u32(header, count_offsets[i], counts[i]);
  if (faults.magic) header.replace(0, 4, *faults.magic);
  if (faults.version) put_u32(header, 4, *faults.version);
  std::string axes;
  for (const auto& axis : grid.axes) axes += f32_bytes(axis);
  const std::string data = f32_bytes(grid.data);
  put_u32(header, checksum_offset,
          faults.checksum.value_or(crc_of(checksum_covers_axes ? axes + data : data)));
  std::string bytes = header + axes + data;
  if (faults.cut_to_bytes && *faults.cut_to_bytes < bytes.size())
    bytes.resize(*faults.cut_to_bytes);
  return bytes;
}

}  // namespace bc_table_files_detail

// A BCCR file: axes BC, weight, length, velocity. A stored checksum of 0
// (faults.checksum = 0) means "no checksum".
inline std::string bccr_file_bytes(const GridSpec& grid, const FileFaults& faults = {}) {
  std::string header(60, '\0');
  header.replace(0, 4, "BCCR");
  bc_table_files_detail::put_u32(header, 4, 1);
  return bc_table_files_detail::grid_bytes(grid, header, {12, 16, 20, 24, 28}, 40, false, faults);
}

// A BC5D file: axes weight, BC, muzzle velocity, current velocity; the label
// is cut or padded with NULs to 16 bytes.
inline std::string bc5d_file_bytes(const GridSpec& grid, float caliber_in, const std::string& label,
                                   const FileFaults& faults = {}) {
  std::string header(80, '\0');
  header.replace(0, 4, "BC5D");
  bc_table_files_detail::put_u32(header, 4, 2);
  bc_table_files_detail::put_f32(header, 8, caliber_in);
  header.replace(52, std::min<std::size_t>(label.size(), 16), label.substr(0, 16));
  return bc_table_files_detail::grid_bytes(grid, header, {20, 24, 28, 32, 36}, 48, true, faults);
}

}  // namespace orvane::testing
