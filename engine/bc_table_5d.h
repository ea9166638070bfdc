// Caliber-specific BC tables: "BC5D" version 2 files of multipliers for a
// published BC over bullet weight (gr), BC, muzzle velocity and current
// velocity (ft/s), one plane per drag model (plane 1 is G7, plane 0 every
// other model), one file per caliber in one directory.
//
// Format (little-endian, f32 floats): an 80-byte header — magic "BC5D",
// version 2, the caliber (f32, inches), two words not interpreted, the
// weight, BC, muzzle-velocity, current-velocity and drag-type counts, a u64
// not interpreted, the CRC-32 (ISO-HDLC, zlib's crc32) of the four axes and
// the data block exactly as stored, a 16-byte label (UTF-8, ill-formed parts
// replaced, trailing NULs dropped) and 12 bytes not interpreted — then the
// four axes and the data block, value (p, w, b, m, c) at
// (((p·W + w)·B + b)·M + m)·C + c. Every count is at least 1, no axis holds
// more than 64,000,000 values and neither may the product of the counts. The
// checksum is always checked.
//
// The manager finds the file of a caliber by the key round(caliber × 1000)
// (halves away from zero, saturated to i32, NaN → 0) under the names
// bc5d_{k}.bin, bc5d_{k:03}.bin, bc5d_0{k}.bin (first that exists), keeps
// each loaded table for its life, and never keeps a failure in place of a
// table: every call looks for the files again. Reading a file that failed is
// only repeated once the file has changed (another inode, size, modification
// or change time), so that a broken table costs one status query per lookup
// rather than a read and checksum of the whole file each time. Two calibers
// with one key share one table. A lookup interpolates multilinearly (see
// bc_grid_file.h) and holds the result to [0.5, 1.5]; a non-finite result
// is 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace orvane::engine::bc_table_5d {

inline constexpr std::uint32_t kBc5dVersion = 2;
inline constexpr double kMinMultiplier = 0.5;
inline constexpr double kMaxMultiplier = 1.5;
// The multiplier of a lookup whose interpolated value is not finite.
inline constexpr double kNeutralMultiplier = 1.0;

// Why no table could be given. No display text: each caller words the
// cases itself.
struct Bc5dTableError {
  enum class Kind {
    Io,
    InvalidMagic,
    UnsupportedVersion,
    ChecksumMismatch,
    InvalidDimensions,
    TableNotFound
  };
  Kind kind = Kind::Io;
  std::string io_text;                // Io
  std::uint32_t version_found = 0;    // UnsupportedVersion
  std::uint32_t stored_checksum = 0;  // ChecksumMismatch
  std::uint32_t computed_checksum = 0;
  double caliber_in = 0.0;  // TableNotFound: the caliber asked for
};

struct Bc5dTable {
  std::uint32_t version = kBc5dVersion;
  float caliber = 0.0f;  // inches
  std::string label;
  std::vector<float> weights;  // gr
  std::vector<float> bcs;
  std::vector<float> muzzle_vels;   // ft/s
  std::vector<float> current_vels;  // ft/s
  std::vector<float> data;
  std::size_t drag_types = 0;

  // Reads and checks one BC5D file.
  static base::Result<Bc5dTable, Bc5dTableError> load(const std::filesystem::path& path);

  // The multiplier at these queries: plane 1 for "g7" in any ASCII case
  // (when the table has two planes), else 0; held to [0.5, 1.5], 1 when
  // not finite.
  double lookup(std::string_view drag_type, double weight_gr, double bc, double muzzle_velocity_fps,
                double current_velocity_fps) const;

  // "WxBxMxCxD (weight x bc x muzzle_vel x current_vel x drag_types)".
  std::string dimensions_str() const;

  // Where `x` falls on `axis`: the lower index i of its segment and the
  // fraction t along it. (0, 0) for an axis of fewer than two values, NaN, or
  // x at or below the first value; (n − 2, 1) at or above the last. An exact
  // hit on an interior grid value j lands at the top of the segment below
  // (j − 1, 1). The fraction is computed in single precision; it is 0 when
  // the segment does not rise.
  static std::pair<std::size_t, double> interp_idx(std::span<const float> axis, float x);
};

class Bc5dTableManager {
 public:
  // A manager over the table files of `table_dir` (none: no table is ever
  // found). Touches no file.
  explicit Bc5dTableManager(std::optional<std::filesystem::path> table_dir);

  // The table of the caliber's key, loaded from the directory when not yet
  // held. The pointer stays valid for the manager's life.
  base::Result<const Bc5dTable*, Bc5dTableError> get_table(double caliber_in);

  // The table of the caliber's key read from `file` itself (a file whose
  // name need not follow the key's patterns, e.g. one a download has just
  // verified), unless the key is already held, in which case that table is
  // given. A failure is not kept, as with get_table.
  base::Result<const Bc5dTable*, Bc5dTableError> load_table_file(double caliber_in,
                                                           const std::filesystem::path& file);

  // get_table, then Bc5dTable::lookup.
  base::Result<double, Bc5dTableError> lookup(double caliber_in, std::string_view drag_type,
                                        double weight_gr, double bc, double muzzle_velocity_fps,
                                        double current_velocity_fps);

  const std::optional<std::filesystem::path>& table_dir() const { return table_dir_; }

 private:
  // Which file a load read, as far as a status query tells.
  struct FileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  };
  // The last failed load of a key: the file, as it was, and why it failed.
  struct FailedLoad {
    std::filesystem::path file;
    FileIdentity identity;
    Bc5dTableError error;
  };

  base::Result<const Bc5dTable*, Bc5dTableError> load_into_cache(std::int32_t key,
                                                           const std::filesystem::path& file);

  std::optional<std::filesystem::path> table_dir_;
  std::map<std::int32_t, Bc5dTable> tables_;  // a map: its elements never move
  std::map<std::int32_t, FailedLoad> failed_loads_;
};

// round(caliber × 1000), halves away from zero, saturated to the i32 range;
// NaN gives 0.
std::int32_t caliber_key(double caliber_in);

// The three file names looked for, in order.
std::array<std::string, 3> table_file_names(std::int32_t key);

}  // namespace orvane::engine::bc_table_5d
