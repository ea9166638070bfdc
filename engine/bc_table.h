// BC correction tables: "BCCR" version 1 files of multipliers for a
// published BC over BC, bullet weight (gr), bullet length (in) and velocity
// (ft/s), one plane per drag model (plane 0 is G1, plane 1 every other
// model).
//
// Format (little-endian, f32 floats): a 60-byte header — magic "BCCR",
// version 1, a word not interpreted, the BC, weight, length, velocity and
// drag-type counts, a u64 not interpreted, the CRC-32 (ISO-HDLC, zlib's
// crc32) of the data block exactly as stored (0: no checksum; the axes are
// not covered) and 16 bytes not interpreted — then the four axes and the
// data block, value (p, b, w, l, v) at (((p·B + b)·W + w)·L + l)·V + v.
// Every count is at least 1, no axis holds more than 64,000,000 values and
// neither may the product of the counts. Loading stops at the first failure
// (order and texts in BcTableError and bc_grid_file.h); nothing is kept of a
// table that fails. A lookup interpolates multilinearly (bc_grid_file.h),
// holds queries outside an axis at its ends and returns the sum unchanged:
// it is neither clamped nor checked for finiteness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace orvane::engine::bc_table {

inline constexpr std::uint32_t kBcTableVersion = 1;

struct BcTableError {
  enum class Kind { Io, InvalidMagic, UnsupportedVersion, ChecksumMismatch, InvalidDimensions };
  Kind kind = Kind::Io;
  std::string io_text;              // Io: the reader's or the system's text
  std::uint32_t version_found = 0;  // UnsupportedVersion

  // "IO error: {text}", "Invalid file magic (expected 'BCCR')", "Unsupported
  // table version: {version}", "Data checksum mismatch", "Invalid table
  // dimensions".
  std::string display() const;
};

struct BcCorrectionTable {
  std::uint32_t version = kBcTableVersion;
  std::vector<float> bcs;
  std::vector<float> weights;     // gr
  std::vector<float> lengths;     // in
  std::vector<float> velocities;  // ft/s
  std::vector<float> data;
  std::size_t drag_types = 0;

  static base::Result<BcCorrectionTable, BcTableError> load(const std::filesystem::path& path);

  // The multiplier at these queries: plane 0 when `drag_type` is "G1" in any
  // letter case, else plane 1 (limited to the planes present). Cannot fail.
  double lookup(std::string_view drag_type, double bc, double weight_gr, double length_in,
                double velocity_fps) const;

  // "BxWxLxVxD": the BC, weight, length, velocity and drag-type counts.
  std::string dimensions_str() const;
};

}  // namespace orvane::engine::bc_table
