/*
 * Binds the BCCR layout to the shared grid reader and presents the result as a BcCorrectionTable.
 * load maps the reader's error into BcTableError and moves the four axes and the data into named
 * fields. lookup picks a drag plane and hands everything to interpolate_plane.
 */
#include "engine/bc_table.h"

#include <algorithm>

#include "engine/bc_grid_file.h"

namespace orvane::engine::bc_table {
namespace {

// The version must equal kBcTableVersion exactly; any other value is refused.
constexpr bc_grid_file::GridFormat kBccrFormat{
    .magic = {'B', 'C', 'C', 'R'},
    .version = kBcTableVersion,
    .header_bytes = 60,
    .axis_count_offsets = {12, 16, 20, 24},  // BC, weight, length, velocity
    .drag_type_count_offset = 28,
    .checksum_offset = 40,
    .checksum_covers_axes = false,
    .zero_checksum_skips = true,
};

// "G1" after upper-casing: no other text upper-cases to those two letters.
bool is_g1(std::string_view drag_type) {
  return drag_type.size() == 2 && (drag_type[0] == 'g' || drag_type[0] == 'G') &&
         drag_type[1] == '1';
}

}  // namespace

std::string BcTableError::display() const {
  switch (kind) {
    case Kind::Io: return "IO error: " + io_text;
    case Kind::InvalidMagic: return "Invalid file magic (expected 'BCCR')";
    case Kind::UnsupportedVersion:
      return "Unsupported table version: " + std::to_string(version_found);
    case Kind::ChecksumMismatch: return "Data checksum mismatch";
    case Kind::InvalidDimensions: return "Invalid table dimensions";
  }
  // This line is reached only by a Kind value outside the listed enumerators, and gives an empty
  // text.
  return {};
}

base::Result<BcCorrectionTable, BcTableError> BcCorrectionTable::load(const std::filesystem::path& path) {
  auto grid = bc_grid_file::read_grid_file(path, kBccrFormat);
  if (!grid) return base::Err(bc_grid_file::as_format_error<BcTableError>(std::move(grid).error()));
  BcCorrectionTable table;
  // The file order of the axes is BC, weight, length, velocity, which matches the query order
  // passed in lookup.
  table.bcs = std::move(grid->axes[0]);
  table.weights = std::move(grid->axes[1]);
  table.lengths = std::move(grid->axes[2]);
  table.velocities = std::move(grid->axes[3]);
  table.data = std::move(grid->data);
  table.drag_types = grid->drag_types;
  return table;
}

double BcCorrectionTable::lookup(std::string_view drag_type, double bc, double weight_gr,
                                 double length_in, double velocity_fps) const {
  // A default-constructed table has no planes, so it returns 0 rather than interpolating.
  if (drag_types == 0) return 0.0;
  // A one-plane table serves every drag model from plane 0. With three or more planes, plane 2
  // onwards is never read here.
  const std::size_t plane = std::min<std::size_t>(is_g1(drag_type) ? 0 : 1, drag_types - 1);
  return bc_grid_file::interpolate_plane({bcs, weights, lengths, velocities}, data, plane,
                                         {bc, weight_gr, length_in, velocity_fps});
}

std::string BcCorrectionTable::dimensions_str() const {
  return std::to_string(bcs.size()) + "x" + std::to_string(weights.size()) + "x" +
         std::to_string(lengths.size()) + "x" + std::to_string(velocities.size()) + "x" +
         std::to_string(drag_types);
}

}  // namespace orvane::engine::bc_table
