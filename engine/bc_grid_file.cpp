/*
 * Reads either BC grid format into a GridFile and interpolates one drag plane of it.
 * read_grid_file reads the header first and checks the magic and version as soon as their bytes
 * arrive. It then vets the counts with count_fault before allocating anything. Next it reads the
 * axes and data through read_f32_values, which also feeds the running CRC. interpolate_plane asks
 * interp_idx for each axis's index and weight, builds the strides, and sums the sixteen weighted
 * corners.
 */
#include "engine/bc_grid_file.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "base/whole_file.h"
#include "engine/bc_table_5d.h"

namespace orvane::engine::bc_grid_file {
namespace {

constexpr std::size_t kMagicBytes = 4;
constexpr std::size_t kVersionBytes = 4;
constexpr std::size_t kF32Bytes = 4;
// The header's counts, checked against the limits and the file's size
// before anything is kept, bound what is read; the file itself has no cap,
// as bytes after the data block are never read.
constexpr std::uint64_t kNoFileCap = std::numeric_limits<std::uint64_t>::max();

GridReadError io_error(std::string text) {
  GridReadError error;
  error.kind = GridReadError::Kind::Io;
  error.io_text = std::move(text);
  return error;
}

GridReadError error_of(GridReadError::Kind kind) {
  GridReadError error;
  error.kind = kind;
  return error;
}

// Exactly `count` bytes into `dest`.
base::Result<void, GridReadError> read_exact(base::io::RegularFileReader& file, void* dest, std::size_t count) {
  // A short read is reported with the end-of-file text; an error from the reader itself keeps the
  // reader's own text.
  auto got = file.read(dest, count);
  if (!got) return base::Err(io_error(std::move(got).error()));
  if (*got < count) return base::Err(io_error(std::string(kEndOfFileText)));
  return {};
}

// The failure the counts lead to, found before any value is read and in
// the order reading would meet it: an axis count above the limit, an axis
// the file cannot hold, the counts' product, a data block the file cannot
// hold. Nothing when the file holds every value the header counts.
std::optional<GridReadError> count_fault(const std::array<std::uint32_t, 4>& axis_counts,
                                         std::uint32_t drag_types, std::uint64_t bytes_left) {
  // Each axis is charged against the remaining bytes in turn, so a later axis sees only what the
  // earlier axes left.
  for (const std::uint32_t count : axis_counts) {
    if (count > kMaxGridValues) return io_error(std::string(kArrayTooLargeText));
    const std::uint64_t bytes = std::uint64_t{count} * kF32Bytes;
    if (bytes > bytes_left) return io_error(std::string(kEndOfFileText));
    bytes_left -= bytes;
  }
  std::uint64_t product = drag_types;
  for (const std::uint32_t count : axis_counts) {
    // The product starts at the plane count. If it overflows 64 bits it is refused as invalid
    // dimensions rather than wrapping.
    if (__builtin_mul_overflow(product, std::uint64_t{count}, &product)) {
      return error_of(GridReadError::Kind::InvalidDimensions);
    }
  }
  if (product > kMaxGridValues) return error_of(GridReadError::Kind::InvalidDimensions);
  // The product is at most 64,000,000 here, so multiplying by four cannot overflow. Example: axes
  // of 10, 20, 30 and 40 with 2 planes need 400 axis bytes, then 480,000 values or 1,920,000
  // bytes.
  if (product * kF32Bytes > bytes_left) return io_error(std::string(kEndOfFileText));
  return std::nullopt;
}

// `count` f32 values into `values`, their stored bytes added to `crc`
// when asked.
base::Result<void, GridReadError> read_f32_values(base::io::RegularFileReader& file, std::uint64_t count,
                                            std::vector<float>& values, uLong* crc) {
  // The count was already bounded by count_fault, so this resize never exceeds kMaxGridValues
  // floats.
  values.resize(static_cast<std::size_t>(count));
  unsigned char* bytes = reinterpret_cast<unsigned char*>(values.data());
  const std::size_t byte_count = values.size() * kF32Bytes;
  if (auto read = read_exact(file, bytes, byte_count); !read) return read;
  // The CRC covers the bytes exactly as stored, so it is taken before any byte swap.
  if (crc != nullptr) *crc = crc32_z(*crc, bytes, byte_count);
  // Values are stored little-endian, so only a big-endian host reverses each one.
  if constexpr (std::endian::native == std::endian::big) {
    for (float& value : values) {
      value = std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
    }
  }
  return {};
}

}  // namespace

std::uint32_t header_u32(std::span<const unsigned char> header, std::size_t offset) {
  // Example: bytes 01 00 00 00 give 1. offset + 3 must lie inside the header.
  return static_cast<std::uint32_t>(header[offset]) |
         static_cast<std::uint32_t>(header[offset + 1]) << 8 |
         static_cast<std::uint32_t>(header[offset + 2]) << 16 |
         static_cast<std::uint32_t>(header[offset + 3]) << 24;
}

float header_f32(std::span<const unsigned char> header, std::size_t offset) {
  return std::bit_cast<float>(header_u32(header, offset));
}

base::Result<GridFile, GridReadError> read_grid_file(const std::filesystem::path& path,
                                               const GridFormat& format) {
  auto opened = base::io::RegularFileReader::open(path, kNoFileCap);
  if (!opened) return base::Err(io_error(std::move(opened).error()));
  base::io::RegularFileReader& file = *opened;

  GridFile grid;
  // The whole header is kept so each format can read its own extra fields after loading.
  grid.header.resize(format.header_bytes);
  unsigned char* header = grid.header.data();
  if (auto read = read_exact(file, header, kMagicBytes); !read) return base::Err(std::move(read).error());
  // The magic is compared before the version is read, so a wrong file of just four bytes fails as
  // InvalidMagic rather than as a truncated file.
  if (std::memcmp(header, format.magic.data(), kMagicBytes) != 0) {
    return base::Err(error_of(GridReadError::Kind::InvalidMagic));
  }
  if (auto read = read_exact(file, header + kMagicBytes, kVersionBytes); !read) {
    return base::Err(std::move(read).error());
  }
  if (const std::uint32_t version = header_u32(grid.header, kMagicBytes);
      version != format.version) {
    GridReadError error = error_of(GridReadError::Kind::UnsupportedVersion);
    error.version_found = version;
    return base::Err(error);
  }
  // header_bytes must be at least eight; the two formats use 60 and 80.
  const std::size_t rest = format.header_bytes - kMagicBytes - kVersionBytes;
  if (auto read = read_exact(file, header + kMagicBytes + kVersionBytes, rest); !read) {
    return base::Err(std::move(read).error());
  }

  std::array<std::uint32_t, 4> axis_counts{};
  for (std::size_t a = 0; a < 4; ++a) {
    axis_counts[a] = header_u32(grid.header, format.axis_count_offsets[a]);
  }
  const std::uint32_t drag_types = header_u32(grid.header, format.drag_type_count_offset);
  // Zero counts are refused before any size check, so they report InvalidDimensions rather than
  // end of file.
  if (drag_types == 0 || std::ranges::count(axis_counts, 0u) > 0) {
    return base::Err(error_of(GridReadError::Kind::InvalidDimensions));
  }
  const std::uint64_t size = file.size_at_open();
  // These are the bytes after the header, or 0 if the position is already past the size seen at
  // open.
  const std::uint64_t bytes_left = size > file.position() ? size - file.position() : 0;
  if (auto fault = count_fault(axis_counts, drag_types, bytes_left)) return base::Err(std::move(*fault));

  uLong crc = crc32_z(0L, Z_NULL, 0);
  uLong* axes_crc = format.checksum_covers_axes ? &crc : nullptr;
  for (std::size_t a = 0; a < 4; ++a) {
    if (auto read = read_f32_values(file, axis_counts[a], grid.axes[a], axes_crc); !read) {
      return base::Err(std::move(read).error());
    }
  }
  std::uint64_t product = drag_types;
  // This cannot overflow, because count_fault already multiplied the same counts with checks.
  for (const std::uint32_t count : axis_counts) product *= count;  // checked above
  if (auto read = read_f32_values(file, product, grid.data, &crc); !read) {
    return base::Err(std::move(read).error());
  }

  const std::uint32_t stored = header_u32(grid.header, format.checksum_offset);
  // A stored 0 skips the check only in formats that allow it; elsewhere a stored 0 must match the
  // computed CRC.
  const bool checked = stored != 0 || !format.zero_checksum_skips;
  if (checked && stored != static_cast<std::uint32_t>(crc)) {
    GridReadError error = error_of(GridReadError::Kind::ChecksumMismatch);
    error.stored_checksum = stored;
    error.computed_checksum = static_cast<std::uint32_t>(crc);
    return base::Err(error);
  }
  grid.drag_types = drag_types;
  return grid;
}

float to_f32_query(double value) {
  // Halfway between the largest float and 2^128: from here on, rounding to
  // single precision gives infinity.
  constexpr double kFloatOverflow = 0x1.ffffffp127;
  // NaN fails both comparisons and casts to NaN; any value within range rounds normally.
  if (value >= kFloatOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kFloatOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

double interpolate_plane(const std::array<std::span<const float>, 4>& axes,
                         std::span<const float> data, std::size_t plane,
                         const std::array<double, 4>& query) {
  // Per axis: the data offsets of the lower and upper grid index (their
  // index times the axis's stride) and their weights.
  std::array<std::array<std::size_t, 2>, 4> offset{};
  std::array<std::array<double, 2>, 4> weight{};
  std::size_t stride = 1;
  // Axes are walked last to first, so each axis gets the product of the later lengths as its
  // stride. Example: lengths 2, 3, 4 and 5 give strides 60, 20, 5 and 1, and a plane of 120
  // values.
  for (std::size_t a = 4; a-- > 0;) {
    const std::size_t n = axes[a].size();
    // An empty axis leaves nothing to interpolate, so the result is 0.
    if (n == 0) return 0.0;
    const auto [i, t] = bc_table_5d::Bc5dTable::interp_idx(axes[a], to_f32_query(query[a]));
    // With one value, both indices are 0. Above the top, interp_idx returns (n − 2, 1), so the
    // upper index carries the whole weight.
    offset[a] = {std::min(i, n - 1) * stride, std::min(i + 1, n - 1) * stride};
    weight[a] = {1.0 - t, t};
    stride *= n;
  }
  // After the loop, stride is the size of one plane, so plane 1 in the example starts at 120.
  const std::size_t plane_start = plane * stride;
  double sum = 0.0;
  for (std::size_t u0 = 0; u0 < 2; ++u0) {
    for (std::size_t u1 = 0; u1 < 2; ++u1) {
      // Partial offsets and weight products are hoisted out of the inner loops; the result equals
      // the plain sixteen-term sum.
      const std::size_t start01 = plane_start + offset[0][u0] + offset[1][u1];
      const double weight01 = weight[0][u0] * weight[1][u1];
      for (std::size_t u2 = 0; u2 < 2; ++u2) {
        const std::size_t start012 = start01 + offset[2][u2];
        const double weight012 = weight01 * weight[2][u2];
        for (std::size_t u3 = 0; u3 < 2; ++u3) {
          const std::size_t position = start012 + offset[3][u3];
          if (position >= data.size()) continue;  // beyond the data: adds nothing
          sum += weight012 * weight[3][u3] * static_cast<double>(data[position]);
        }
      }
    }
  }
  return sum;
}

}  // namespace orvane::engine::bc_grid_file
