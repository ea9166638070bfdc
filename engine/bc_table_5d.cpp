/*
 * Loads BC5D grids and serves clamped multipliers keyed by caliber. Bc5dTable::load reuses the
 * shared grid reader, then takes the caliber and a text label from the kept header.
 * Bc5dTableManager maps a caliber to an integer key and searches its directory for a matching file
 * on first use. It keeps every loaded table and remembers failed loads by file identity, so an
 * unchanged broken file is not read twice.
 */
#include "engine/bc_table_5d.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "base/unicode_text.h"
#include "engine/bc_grid_file.h"

namespace orvane::engine::bc_table_5d {
namespace {

constexpr std::size_t kCaliberOffset = 8;
constexpr std::size_t kLabelOffset = 52;
constexpr std::size_t kLabelBytes = 16;
constexpr double kKeyPerInch = 1000.0;

// Unlike BCCR, the CRC here also covers the axes, and a stored 0 is still checked.
constexpr bc_grid_file::GridFormat kBc5dFormat{
    .magic = {'B', 'C', '5', 'D'},
    .version = kBc5dVersion,
    .header_bytes = 80,
    .axis_count_offsets = {20, 24, 28, 32},  // weight, BC, muzzle velocity, current velocity
    .drag_type_count_offset = 36,
    .checksum_offset = 48,
    .checksum_covers_axes = true,
    .zero_checksum_skips = false,
};

Bc5dTableError table_not_found(double caliber_in) {
  Bc5dTableError error;
  error.kind = Bc5dTableError::Kind::TableNotFound;
  error.caliber_in = caliber_in;
  return error;
}

// ASCII "g7" in any case, exactly two characters.
bool is_g7(std::string_view drag_type) {
  return drag_type.size() == 2 && (drag_type[0] == 'g' || drag_type[0] == 'G') &&
         drag_type[1] == '7';
}

}  // namespace

std::int32_t caliber_key(double caliber_in) {
  // Example: 0.308 in becomes key 308. NaN gives 0, and values beyond the int32 range, infinities
  // included, saturate at its ends.
  const double key = std::round(caliber_in * kKeyPerInch);
  if (std::isnan(key)) return 0;
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  if (key <= kLowest) return std::numeric_limits<std::int32_t>::min();
  if (key >= kHighest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(key);
}

std::array<std::string, 3> table_file_names(std::int32_t key) {
  char padded[32];
  // Key 308 yields bc5d_308.bin, bc5d_308.bin and bc5d_0308.bin. Key 22 yields bc5d_22.bin,
  // bc5d_022.bin and bc5d_022.bin, so a repeated name is simply checked again.
  std::snprintf(padded, sizeof padded, "%03d", static_cast<int>(key));
  const std::string plain = std::to_string(key);
  return {"bc5d_" + plain + ".bin", "bc5d_" + std::string(padded) + ".bin",
          "bc5d_0" + plain + ".bin"};
}

base::Result<Bc5dTable, Bc5dTableError> Bc5dTable::load(const std::filesystem::path& path) {
  auto grid = bc_grid_file::read_grid_file(path, kBc5dFormat);
  if (!grid) return base::Err(bc_grid_file::as_format_error<Bc5dTableError>(std::move(grid).error()));
  Bc5dTable table;
  table.version = kBc5dVersion;
  table.caliber = bc_grid_file::header_f32(grid->header, kCaliberOffset);
  const std::string_view label_bytes(
      reinterpret_cast<const char*>(grid->header.data()) + kLabelOffset, kLabelBytes);
  // Trailing NUL bytes of the fixed 16-byte field are trimmed after conversion.
  table.label = base::to_utf8_lossy(label_bytes);
  while (!table.label.empty() && table.label.back() == '\0') table.label.pop_back();
  table.weights = std::move(grid->axes[0]);
  table.bcs = std::move(grid->axes[1]);
  table.muzzle_vels = std::move(grid->axes[2]);
  table.current_vels = std::move(grid->axes[3]);
  table.data = std::move(grid->data);
  table.drag_types = grid->drag_types;
  return table;
}

// Returns the segment index i and the fraction t for x. Example: on axis 1, 2, 4 with x = 3, the
// search stops at index 2, so i = 1 and t = (3 − 2) / (4 − 2) = 0.5; x = 2 gives i = 0 and t = 1.
std::pair<std::size_t, double> Bc5dTable::interp_idx(std::span<const float> axis, float x) {
  const std::size_t n = axis.size();
  // Fewer than two values, NaN, and any x at or below the first value all give (0, 0).
  if (n < 2 || std::isnan(x) || x <= axis[0]) return {0, 0.0};
  if (x >= axis[n - 1]) return {n - 2, 1.0};
  // The first element not below x. An exact hit j and an insertion point p
  // both step down one: j − 1 puts the hit at the top of the segment below.
  std::size_t low = 0;
  std::size_t high = n;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (axis[middle] < x) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  const std::size_t i = std::min(low == 0 ? 0 : low - 1, n - 2);
  // A segment that does not rise, with repeated or descending values, gets weight 0 instead of
  // dividing by zero or going negative.
  if (!(axis[i + 1] > axis[i])) return {i, 0.0};
  const float fraction = (x - axis[i]) / (axis[i + 1] - axis[i]);
  return {i, static_cast<double>(fraction)};
}

double Bc5dTable::lookup(std::string_view drag_type, double weight_gr, double bc,
                         double muzzle_velocity_fps, double current_velocity_fps) const {
  if (drag_types == 0) return kNeutralMultiplier;
  // Only "g7" or "G7" selects plane 1; every other drag type uses plane 0. A one-plane table uses
  // plane 0 for both.
  const std::size_t plane = std::min<std::size_t>(is_g7(drag_type) ? 1 : 0, drag_types - 1);
  const double value =
      bc_grid_file::interpolate_plane({weights, bcs, muzzle_vels, current_vels}, data, plane,
                                      {weight_gr, bc, muzzle_velocity_fps, current_velocity_fps});
  // A non-finite sum gives the neutral multiplier; a finite sum is held between kMinMultiplier and
  // kMaxMultiplier.
  if (!std::isfinite(value)) return kNeutralMultiplier;
  return std::clamp(value, kMinMultiplier, kMaxMultiplier);
}

std::string Bc5dTable::dimensions_str() const {
  return std::to_string(weights.size()) + "x" + std::to_string(bcs.size()) + "x" +
         std::to_string(muzzle_vels.size()) + "x" + std::to_string(current_vels.size()) + "x" +
         std::to_string(drag_types) + " (weight x bc x muzzle_vel x current_vel x drag_types)";
}

Bc5dTableManager::Bc5dTableManager(std::optional<std::filesystem::path> table_dir)
    : table_dir_(std::move(table_dir)) {}

base::Result<const Bc5dTable*, Bc5dTableError> Bc5dTableManager::load_into_cache(
    std::int32_t key, const std::filesystem::path& file) {
  // If stat fails, no identity is taken. The failure below is then neither matched nor recorded,
  // so the file is read again on each call.
  std::optional<FileIdentity> identity;
  if (struct stat info{}; ::stat(file.c_str(), &info) == 0) {
    identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                            static_cast<std::uint64_t>(info.st_ino),
                            static_cast<std::uint64_t>(info.st_size),
                            info.st_mtim.tv_sec,
                            info.st_mtim.tv_nsec,
                            info.st_ctim.tv_sec,
                            info.st_ctim.tv_nsec};
  }
  const auto failed = failed_loads_.find(key);
  // A cached failure is reused only for the same path with unchanged device, inode, size and both
  // timestamps; any change to the file forces a fresh load.
  if (failed != failed_loads_.end() && identity && failed->second.file == file &&
      failed->second.identity == *identity) {
    return base::Err(failed->second.error);
  }
  auto table = Bc5dTable::load(file);
  if (!table) {
    if (identity) {
      failed_loads_.insert_or_assign(key, FailedLoad{file, *identity, table.error()});
    }
    return base::Err(std::move(table).error());
  }
  failed_loads_.erase(key);
  return &tables_.emplace(key, std::move(table).value()).first->second;
}

base::Result<const Bc5dTable*, Bc5dTableError> Bc5dTableManager::get_table(double caliber_in) {
  const std::int32_t key = caliber_key(caliber_in);
  // The search is by rounded key, so calibers that round to the same thousandth of an inch share
  // one table.
  if (const auto held = tables_.find(key); held != tables_.end()) return &held->second;
  if (!table_dir_) return base::Err(table_not_found(caliber_in));
  for (const std::string& name : table_file_names(key)) {
    const std::filesystem::path candidate = *table_dir_ / name;
    std::error_code ec;
    // A filesystem error while checking counts as absence. The first existing name is loaded even
    // if that load then fails, and the remaining names are not tried.
    if (std::filesystem::exists(candidate, ec)) return load_into_cache(key, candidate);
  }
  return base::Err(table_not_found(caliber_in));
}

base::Result<const Bc5dTable*, Bc5dTableError> Bc5dTableManager::load_table_file(
    double caliber_in, const std::filesystem::path& file) {
  const std::int32_t key = caliber_key(caliber_in);
  // A table already held for the key wins over the given file, which is then not read.
  if (const auto held = tables_.find(key); held != tables_.end()) return &held->second;
  return load_into_cache(key, file);
}

base::Result<double, Bc5dTableError> Bc5dTableManager::lookup(double caliber_in,
                                                        std::string_view drag_type,
                                                        double weight_gr, double bc,
                                                        double muzzle_velocity_fps,
                                                        double current_velocity_fps) {
  auto table = get_table(caliber_in);
  // Only finding or loading the table can fail; the table's own lookup always yields a value.
  if (!table) return base::Err(std::move(table).error());
  return (*table)->lookup(drag_type, weight_gr, bc, muzzle_velocity_fps, current_velocity_fps);
}

}  // namespace orvane::engine::bc_table_5d
