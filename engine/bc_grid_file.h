// The reader and the interpolation shared by the two binary formats of BC
// correction grids (BCCR in bc_table, BC5D in bc_table_5d).
//
// Both formats are little-endian: a fixed header (magic, version, five
// counts, a CRC-32 and fields that are not interpreted), then four f32 axes
// and an f32 data block of (drag planes × the four axis lengths) values,
// the first axis varying slowest after the plane and the last fastest.
// Reading stops at the first failure, in this order: the file cannot be
// opened; wrong magic; wrong version; the header is cut short; a count is
// 0; an axis count above kMaxGridValues ("f32 array length too large") or an
// axis cut short; the counts' product overflows or exceeds kMaxGridValues;
// the data cut short; the checksum differs.
//
// The file is read through the guarded reader (base/whole_file.h): a named
// pipe or a device is refused at once, as a file that cannot be opened
// (Io, "'PATH' is not a regular file"). The files may come from the network,
// so no count is trusted: once the header is read, every count is checked
// against the limits and against the bytes left in the file before anything
// is kept, so that a header that lies costs no memory (a sparse 1 GB file
// claiming four axes of 64,000,000 values is refused as having invalid
// dimensions without a value read), while every error keeps its place in
// the order above.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace orvane::engine::bc_grid_file {

// The most values an axis or a data block may hold, and the largest
// product of the five counts.
inline constexpr std::uint64_t kMaxGridValues = 64'000'000;
// The reader's text for a file that ends before a value it needs.
inline constexpr std::string_view kEndOfFileText = "unexpected end of file";
inline constexpr std::string_view kArrayTooLargeText = "f32 array length too large";

// Where one format keeps its fields; offsets in bytes from the file start.
struct GridFormat {
  std::array<char, 4> magic;
  std::uint32_t version;
  std::size_t header_bytes;
  std::array<std::size_t, 4> axis_count_offsets;  // in file order of the axes
  std::size_t drag_type_count_offset;
  std::size_t checksum_offset;
  bool checksum_covers_axes;  // else the data block alone
  bool zero_checksum_skips;   // a stored 0 means "no checksum"
};

struct GridReadError {
  enum class Kind { Io, InvalidMagic, UnsupportedVersion, ChecksumMismatch, InvalidDimensions };
  Kind kind = Kind::Io;
  std::string io_text;                // Io: the reader's or the system's text
  std::uint32_t version_found = 0;    // UnsupportedVersion
  std::uint32_t stored_checksum = 0;  // ChecksumMismatch
  std::uint32_t computed_checksum = 0;
};

// The same failure as the error of one format, whose kinds carry the same
// names (Io, InvalidMagic, UnsupportedVersion, ChecksumMismatch,
// InvalidDimensions) and whose fields are a subset of these.
template <class FormatError>
FormatError as_format_error(GridReadError&& read) {
  using Kind = GridReadError::Kind;
  using FormatKind = typename FormatError::Kind;
  FormatError error;
  switch (read.kind) {
    case Kind::Io: error.kind = FormatKind::Io; break;
    case Kind::InvalidMagic: error.kind = FormatKind::InvalidMagic; break;
    case Kind::UnsupportedVersion: error.kind = FormatKind::UnsupportedVersion; break;
    case Kind::ChecksumMismatch: error.kind = FormatKind::ChecksumMismatch; break;
    case Kind::InvalidDimensions: error.kind = FormatKind::InvalidDimensions; break;
  }
  error.io_text = std::move(read.io_text);
  error.version_found = read.version_found;
  if constexpr (requires { error.stored_checksum; }) {
    error.stored_checksum = read.stored_checksum;
    error.computed_checksum = read.computed_checksum;
  }
  return error;
}

struct GridFile {
  std::vector<unsigned char> header;  // the whole header, format.header_bytes long
  std::array<std::vector<float>, 4> axes;
  std::vector<float> data;
  std::size_t drag_types = 0;
};

base::Result<GridFile, GridReadError> read_grid_file(const std::filesystem::path& path,
                                               const GridFormat& format);

// Little-endian fields of a header.
std::uint32_t header_u32(std::span<const unsigned char> header, std::size_t offset);
float header_f32(std::span<const unsigned char> header, std::size_t offset);

// A query converted to single precision. Values beyond the float range
// become ±infinity explicitly (as rounding would make them), NaN stays NaN.
float to_f32_query(double value);

// The multilinear interpolation of one drag plane at four queries (one per
// axis, in file order): for each axis the lower grid index min(i, n − 1)
// weighs 1 − t and the upper min(i + 1, n − 1) weighs t, (i, t) from
// Bc5dTable::interp_idx; the result is the sum over the 16 corners of the
// four weights' product times the stored value. A corner beyond the end of
// the data adds nothing. Neither clamped nor checked for finiteness.
double interpolate_plane(const std::array<std::span<const float>, 4>& axes,
                         std::span<const float> data, std::size_t plane,
                         const std::array<double, 4>& query);

}  // namespace orvane::engine::bc_grid_file
