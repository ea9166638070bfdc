#include "engine/bc_grid_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "base/fd_io.h"
#include "engine/bc_table_5d.h"

namespace orvane::bc_grid_file {
namespace {

constexpr std::size_t kMagicBytes = 4;
constexpr std::size_t kVersionBytes = 4;
constexpr std::size_t kF32Bytes = 4;
// Values read per step from a file whose size is unknown (a pipe), so that
// memory grows only with what actually arrives.
constexpr std::size_t kUnsizedChunkValues = 256 * 1024;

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

// A file read through an 8 KiB buffer; reads larger than the buffer go
// straight to their destination. Knows how many bytes are left when the
// file is a regular file.
class BufferedFile {
 public:
  explicit BufferedFile(int fd) : fd_(fd) {
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0) {
      size_ = static_cast<std::uint64_t>(info.st_size);
    }
  }
  ~BufferedFile() { ::close(fd_); }
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // The bytes between the read position and the end of the file, when the
  // file's size is known.
  std::optional<std::uint64_t> bytes_left() const {
    if (!size_) return std::nullopt;
    return *size_ > consumed_ ? *size_ - consumed_ : 0;
  }

  // Exactly `count` bytes into `dest`, or the text of what went wrong.
  Result<void> read_exact(unsigned char* dest, std::size_t count) {
    while (count > 0) {
      if (begin_ < end_) {
        const std::size_t n = std::min(count, end_ - begin_);
        std::memcpy(dest, buffer_ + begin_, n);
        begin_ += n;
        dest += n;
        count -= n;
        consumed_ += n;
        continue;
      }
      const bool direct = count >= sizeof(buffer_);
      const ssize_t got = ::read(fd_, direct ? dest : buffer_, direct ? count : sizeof(buffer_));
      if (got < 0) {
        if (errno == EINTR) continue;
        return Err(io::os_error_text(errno));
      }
      if (got == 0) return Err(std::string(kEndOfFileText));
      const std::size_t n = static_cast<std::size_t>(got);
      if (direct) {
        dest += n;
        count -= n;
        consumed_ += n;
      } else {
        begin_ = 0;
        end_ = n;
      }
    }
    return {};
  }

 private:
  int fd_;
  std::optional<std::uint64_t> size_;
  std::uint64_t consumed_ = 0;
  unsigned char buffer_[kReadBufferBytes];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// `count` f32 values into `values`, their stored bytes added to `crc`
// when asked. Nothing is allocated for values the file cannot hold.
Result<void, GridReadError> read_f32_values(BufferedFile& file, std::uint64_t count,
                                            std::vector<float>& values, uLong* crc) {
  if (count > kMaxGridValues) return Err(io_error(std::string(kArrayTooLargeText)));
  const std::optional<std::uint64_t> left = file.bytes_left();
  if (left && count * kF32Bytes > *left) return Err(io_error(std::string(kEndOfFileText)));
  const std::size_t total = static_cast<std::size_t>(count);
  const std::size_t step = left ? std::max<std::size_t>(total, 1) : kUnsizedChunkValues;
  values.clear();
  while (values.size() < total) {
    const std::size_t start = values.size();
    const std::size_t n = std::min(step, total - start);
    values.resize(start + n);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(values.data() + start);
    if (auto read = file.read_exact(bytes, n * kF32Bytes); !read) {
      return Err(io_error(std::move(read).error()));
    }
    if (crc != nullptr) *crc = crc32_z(*crc, bytes, n * kF32Bytes);
  }
  if constexpr (std::endian::native == std::endian::big) {
    for (float& value : values) {
      value = std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
    }
  }
  return {};
}

}  // namespace

std::uint32_t header_u32(std::span<const unsigned char> header, std::size_t offset) {
  return static_cast<std::uint32_t>(header[offset]) |
         static_cast<std::uint32_t>(header[offset + 1]) << 8 |
         static_cast<std::uint32_t>(header[offset + 2]) << 16 |
         static_cast<std::uint32_t>(header[offset + 3]) << 24;
}

float header_f32(std::span<const unsigned char> header, std::size_t offset) {
  return std::bit_cast<float>(header_u32(header, offset));
}

Result<GridFile, GridReadError> read_grid_file(const std::filesystem::path& path,
                                               const GridFormat& format) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Err(io_error(io::os_error_text(errno)));
  BufferedFile file(fd);

  GridFile grid;
  grid.header.resize(format.header_bytes);
  unsigned char* header = grid.header.data();
  if (auto read = file.read_exact(header, kMagicBytes); !read) {
    return Err(io_error(std::move(read).error()));
  }
  if (std::memcmp(header, format.magic.data(), kMagicBytes) != 0) {
    return Err(error_of(GridReadError::Kind::InvalidMagic));
  }
  if (auto read = file.read_exact(header + kMagicBytes, kVersionBytes); !read) {
    return Err(io_error(std::move(read).error()));
  }
  if (const std::uint32_t version = header_u32(grid.header, kMagicBytes);
      version != format.version) {
    GridReadError error = error_of(GridReadError::Kind::UnsupportedVersion);
    error.version_found = version;
    return Err(error);
  }
  const std::size_t rest = format.header_bytes - kMagicBytes - kVersionBytes;
  if (auto read = file.read_exact(header + kMagicBytes + kVersionBytes, rest); !read) {
    return Err(io_error(std::move(read).error()));
  }

  std::array<std::uint32_t, 4> axis_counts{};
  for (std::size_t a = 0; a < 4; ++a) {
    axis_counts[a] = header_u32(grid.header, format.axis_count_offsets[a]);
  }
  const std::uint32_t drag_types = header_u32(grid.header, format.drag_type_count_offset);
  if (drag_types == 0 || std::ranges::count(axis_counts, 0u) > 0) {
    return Err(error_of(GridReadError::Kind::InvalidDimensions));
  }

  uLong crc = crc32_z(0L, Z_NULL, 0);
  uLong* axes_crc = format.checksum_covers_axes ? &crc : nullptr;
  for (std::size_t a = 0; a < 4; ++a) {
    if (auto read = read_f32_values(file, axis_counts[a], grid.axes[a], axes_crc); !read) {
      return Err(std::move(read).error());
    }
  }

  std::uint64_t product = drag_types;
  for (const std::uint32_t count : axis_counts) {
    if (__builtin_mul_overflow(product, std::uint64_t{count}, &product)) {
      return Err(error_of(GridReadError::Kind::InvalidDimensions));
    }
  }
  if (product > kMaxGridValues) return Err(error_of(GridReadError::Kind::InvalidDimensions));
  if (auto read = read_f32_values(file, product, grid.data, &crc); !read) {
    return Err(std::move(read).error());
  }

  const std::uint32_t stored = header_u32(grid.header, format.checksum_offset);
  const bool checked = stored != 0 || !format.zero_checksum_skips;
  if (checked && stored != static_cast<std::uint32_t>(crc)) {
    GridReadError error = error_of(GridReadError::Kind::ChecksumMismatch);
    error.stored_checksum = stored;
    error.computed_checksum = static_cast<std::uint32_t>(crc);
    return Err(error);
  }
  grid.drag_types = drag_types;
  return grid;
}

float to_f32_query(double value) {
  // Halfway between the largest float and 2^128: from here on, rounding to
  // single precision gives infinity.
  constexpr double kFloatOverflow = 0x1.ffffffp127;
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
  for (std::size_t a = 4; a-- > 0;) {
    const std::size_t n = axes[a].size();
    if (n == 0) return 0.0;
    const auto [i, t] = bc_table_5d::Bc5dTable::interp_idx(axes[a], to_f32_query(query[a]));
    offset[a] = {std::min(i, n - 1) * stride, std::min(i + 1, n - 1) * stride};
    weight[a] = {1.0 - t, t};
    stride *= n;
  }
  const std::size_t plane_start = plane * stride;
  double sum = 0.0;
  for (std::size_t u0 = 0; u0 < 2; ++u0) {
    for (std::size_t u1 = 0; u1 < 2; ++u1) {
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

}  // namespace orvane::bc_grid_file
