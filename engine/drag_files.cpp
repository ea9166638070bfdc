// Readers of the drag-table files a `drag_tables` directory may hold: NumPy
// `.npy` arrays and CSV tables. Both treat the file as untrusted: it is read
// through the guarded reader (a named pipe or a device is refused at once,
// nothing past kMaxDragTableFileBytes is read), every count is checked
// against what the file actually holds before anything is allocated, and a
// malformed file is an error, never a crash.
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "base/decimal_reader.h"
#include "base/json_io.h"
#include "base/whole_file.h"
#include "engine/drag.h"

namespace orvane::engine::drag {
namespace {

// The first kNpyMagicSize bytes of a file must equal these bytes; the byte after them, prefix[6],
// is the major version.
constexpr char kNpyMagic[] = "\x93NUMPY";
constexpr std::size_t kNpyMagicSize = 6;
// Cap on the declared header length, checked before the header string is allocated.
constexpr std::size_t kMaxNpyHeaderBytes = 1 << 20;

// ---- The header of a .npy file: a Python dict literal such as
// {'descr': '<f8', 'fortran_order': False, 'shape': (3, 2), }

struct NpyHeader {
  std::string descr;
  bool fortran_order = false;
  std::vector<std::uint64_t> shape;
  // Each flag is set when its key is read, and parse() fails unless all three are set. A key that
  // is missing can therefore never leave its default in place.
  bool has_descr = false, has_order = false, has_shape = false;
};

// A single forward pass over text_ with pos_ as the cursor. text_ is a view, so the header text
// must outlive the parser. eat, eat_word and parse_string leave pos_ unmoved when they fail.
class NpyHeaderParser {
 public:
  explicit NpyHeaderParser(std::string_view text) : text_(text) {}

  // Only the keys descr, fortran_order and shape are accepted, and a repeated key overwrites the
  // earlier value. A trailing comma before '}' is allowed, because after ',' the loop checks for
  // '}' again. "{}" parses but then fails as lacking a key.
  base::Result<NpyHeader> parse() {
    NpyHeader header;
    skip_space();
    if (!eat('{')) return base::Err("npy header is not a dictionary");
    while (true) {
      skip_space();
      if (eat('}')) break;
      auto key = parse_string();
      if (!key) return base::Err("npy header key is not a string");
      skip_space();
      if (!eat(':')) return base::Err("npy header lacks ':'");
      skip_space();
      if (*key == "descr") {
        auto value = parse_string();
        if (!value) return base::Err("npy descr is not a string");
        header.descr = *value;
        header.has_descr = true;
      } else if (*key == "fortran_order") {
        // eat_word matches a prefix only. "Truex" consumes "True", and then the separator check
        // rejects the 'x' as malformed.
        if (eat_word("True"))
          header.fortran_order = true;
        else if (eat_word("False"))
          header.fortran_order = false;
        else
          return base::Err("npy fortran_order is not a boolean");
        header.has_order = true;
      } else if (*key == "shape") {
        auto shape = parse_shape();
        if (!shape) return base::Err(shape.error());
        header.shape = std::move(*shape);
        header.has_shape = true;
      } else {
        return base::Err("npy header has an unknown key");
      }
      skip_space();
      if (eat(',')) continue;
      skip_space();
      if (eat('}')) break;
      return base::Err("npy header is malformed");
    }
    if (!header.has_descr || !header.has_order || !header.has_shape)
      return base::Err("npy header lacks a key");
    return header;
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }
  bool eat(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool eat_word(std::string_view word) {
    if (text_.substr(pos_, word.size()) == word) {
      pos_ += word.size();
      return true;
    }
    return false;
  }
  std::optional<std::string> parse_string() {
    if (pos_ >= text_.size()) return std::nullopt;
    const char quote = text_[pos_];
    if (quote != '\'' && quote != '"') return std::nullopt;
    // The string ends at the next occurrence of the same quote character; no escapes are
    // recognised.
    const std::size_t end = text_.find(quote, pos_ + 1);
    if (end == std::string_view::npos) return std::nullopt;
    std::string value(text_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = end + 1;
    return value;
  }
  base::Result<std::vector<std::uint64_t>> parse_shape() {
    if (!eat('(')) return base::Err("npy shape is not a tuple");
    std::vector<std::uint64_t> dims;
    while (true) {
      skip_space();
      if (eat(')')) break;
      // The 32-dimension limit bounds how large dims can grow for any header text.
      if (dims.size() >= 32) return base::Err("npy shape has too many dimensions");
      std::uint64_t value = 0;
      std::size_t digits = 0;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        const std::uint64_t digit = static_cast<std::uint64_t>(text_[pos_] - '0');
        // value * 10 + digit fits in 64 bits exactly when value <= (max - digit) / 10. Integer
        // division rounds down, so the test is exact. For example, with value =
        // 1844674407370955161 and digit 6, the test fails and the function errors; with digit 5,
        // it passes.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
          return base::Err("npy shape dimension is too large");
        value = value * 10 + digit;
        ++pos_;
        ++digits;
      }
      // "(,)" fails here. "(3,)" gives one dimension, because the ')' after the comma closes the
      // tuple.
      if (digits == 0) return base::Err("npy shape dimension is not a number");
      // Python writes a long as 3L in old files.
      eat('L');
      dims.push_back(value);
      skip_space();
      if (eat(',')) continue;
      skip_space();
      if (eat(')')) break;
      return base::Err("npy shape is malformed");
    }
    return dims;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Little-endian, starting from the last byte. The bytes {0x76, 0x00} give 0x0076 = 118. count is
// at most 8.
std::uint64_t read_le(const unsigned char* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

// The bit pattern is assembled in the file's byte order and then reinterpreted, so the result does
// not depend on the host's byte order.
double decode_f64(const unsigned char* bytes, bool big_endian) {
  std::uint64_t bits = 0;
  if (big_endian) {
    for (std::size_t i = 0; i < 8; ++i) bits = (bits << 8) | bytes[i];
  } else {
    bits = read_le(bytes, 8);
  }
  return std::bit_cast<double>(bits);
}

// Streams CSV records one at a time: comma-separated fields, optionally in
// double quotes ("" inside quotes is one quote), records ended by \n, \r or
// \r\n, empty lines skipped.
class CsvRecordReader {
 public:
  explicit CsvRecordReader(base::io::RegularFileReader& in) : in_(in) {}

  // False at the end of the input (and after a failure of the file).
  bool next(std::vector<std::string>& fields) {
    // Blank lines are skipped only before a record starts; inside quotes a newline is part of the
    // field.
    fields.clear();
    int c = get();
    while (c == '\n' || c == '\r') c = get();
    if (c == kEnd) return false;
    std::string field;
    bool in_quotes = false;
    bool at_field_start = true;
    while (true) {
      // Input that ends without a final newline, or inside an unclosed quote, still yields the
      // record it was reading.
      if (c == kEnd) {
        fields.push_back(std::move(field));
        return true;
      }
      const char ch = static_cast<char>(c);
      if (in_quotes) {
        if (ch == '"') {
          // The lookahead lets "" inside quotes become one quote. After the closing quote,
          // at_field_start stays false, so further characters, quotes included, are appended as
          // plain text.
          if (peek() == '"') {
            get();
            field.push_back('"');
          } else {
            in_quotes = false;
          }
        } else {
          field.push_back(ch);
        }
      } else if (ch == '"' && at_field_start) {
        in_quotes = true;
        at_field_start = false;
      } else if (ch == ',') {
        fields.push_back(std::move(field));
        field.clear();
        at_field_start = true;
      } else if (ch == '\n' || ch == '\r') {
        // \r\n ends the record as a single terminator.
        if (ch == '\r' && peek() == '\n') get();
        fields.push_back(std::move(field));
        return true;
      } else {
        field.push_back(ch);
        at_field_start = false;
      }
      c = get();
    }
  }

 private:
  static constexpr int kEnd = base::io::RegularFileReader::kEnd;
  // One character of lookahead: a peeked value is returned by the next get() before the file is
  // read again.
  int get() {
    if (peeked_) return std::exchange(peeked_, std::nullopt).value();
    return in_.get();
  }
  int peek() {
    if (!peeked_) peeked_ = in_.get();
    return *peeked_;
  }

  base::io::RegularFileReader& in_;
  std::optional<int> peeked_;
};

// Exactly `count` bytes into `dest`, or false.
bool read_exact(base::io::RegularFileReader& in, void* dest, std::size_t count) {
  // A short read and a failed read both give false.
  auto got = in.read(dest, count);
  return got && *got == count;
}

}  // namespace

base::Result<std::vector<DragPoint>> read_npy_drag_points(const std::filesystem::path& path) {
  auto opened = base::io::RegularFileReader::open(path, kMaxDragTableFileBytes);
  if (!opened) return base::Err(opened.error());
  base::io::RegularFileReader& in = *opened;
  // All size arithmetic below uses the size recorded when the file was opened.
  const std::uint64_t file_size = in.size_at_open();
  // The array is read whole: a file over the cap is refused before anything
  // is allocated for it.
  if (file_size > kMaxDragTableFileBytes) {
    return base::Err("npy file is larger than " + std::to_string(kMaxDragTableFileBytes) + " bytes");
  }

  unsigned char prefix[12];
  // 10 bytes is the smallest prefix: 6 magic bytes, 2 version bytes and a 2-byte length field.
  // prefix has room for the 8 fixed bytes plus a length field of up to 4 bytes.
  if (file_size < 10 || !read_exact(in, prefix, 8)) return base::Err("not a npy file");
  if (std::memcmp(prefix, kNpyMagic, kNpyMagicSize) != 0) return base::Err("not a npy file");
  // prefix[7], the minor version, is not checked.
  const unsigned major = prefix[6];
  std::size_t length_bytes;
  if (major == 1)
    length_bytes = 2;
  else if (major == 2 || major == 3)
    length_bytes = 4;
  else
    return base::Err("unsupported npy version");
  if (!read_exact(in, prefix + 8, length_bytes)) return base::Err("truncated npy file");
  const std::uint64_t header_length = read_le(prefix + 8, length_bytes);
  // At most 8 + 4 + (2^32 - 1), so this sum cannot overflow 64 bits.
  const std::uint64_t data_offset = 8 + length_bytes + header_length;
  if (header_length > kMaxNpyHeaderBytes || data_offset > file_size)
    return base::Err("npy header is longer than the file");

  std::string header_text(static_cast<std::size_t>(header_length), '\0');
  if (!read_exact(in, header_text.data(), header_text.size())) return base::Err("truncated npy header");
  auto header = NpyHeaderParser(header_text).parse();
  if (!header) return base::Err(header.error());

  bool big_endian;
  // Only float64 is accepted, in either byte order.
  if (header->descr == "<f8")
    big_endian = false;
  else if (header->descr == ">f8")
    big_endian = true;
  else
    return base::Err("npy array is not float64");
  if (header->shape.size() != 2) return base::Err("npy array is not two-dimensional");
  const std::uint64_t rows = header->shape[0];
  const std::uint64_t cols = header->shape[1];
  if (rows < 1) return base::Err("npy array has no rows");
  if (cols < 2) return base::Err("npy array has fewer than two columns");

  // The array must fill the rest of the file exactly; check before any
  // allocation, without overflow.
  const std::uint64_t data_bytes = file_size - data_offset;
  // The divisions come first so that rows * cols * 8 is only computed once it cannot overflow. For
  // example, shape (3, 2) requires exactly 48 data bytes: 2 <= 6, 3 <= 3, and 48 == 48.
  if (cols > data_bytes / 8 || rows > data_bytes / 8 / cols || rows * cols * 8 != data_bytes)
    return base::Err("npy data size does not match its shape");

  std::vector<unsigned char> raw(static_cast<std::size_t>(data_bytes));
  if (!read_exact(in, raw.data(), raw.size())) return base::Err("truncated npy data");
  unsigned char after = 0;
  // Reading one more byte must return zero bytes. Both extra bytes and a read failure are
  // rejected.
  if (auto more = in.read(&after, 1); !more || *more != 0) return base::Err("npy file has data after the array");

  std::vector<DragPoint> points;
  points.reserve(static_cast<std::size_t>(rows));
  // Only columns 0 and 1 are decoded; any further columns are skipped.
  for (std::uint64_t r = 0; r < rows; ++r) {
    auto element = [&](std::uint64_t c) {
      // For rows = 3 and cols = 2, element (r = 1, c = 1) is at index 4 in Fortran (column-major)
      // order and at index 3 in C (row-major) order.
      const std::uint64_t index = header->fortran_order ? c * rows + r : r * cols + c;
      return decode_f64(raw.data() + index * 8, big_endian);
    };
    points.push_back({element(0), element(1)});
  }
  return points;
}

base::Result<std::vector<DragPoint>> read_csv_drag_points(const std::filesystem::path& path) {
  auto opened = base::io::RegularFileReader::open(path, kMaxDragTableFileBytes);
  if (!opened) return base::Err(opened.error());
  CsvRecordReader reader(*opened);
  std::vector<std::string> fields;
  std::vector<DragPoint> points;
  // The header's field count becomes the required count for every later record. Records with a
  // different count, fewer than two fields, invalid UTF-8 or an unreadable number are skipped, not
  // errors.
  if (reader.next(fields)) {
    const std::size_t header_fields = fields.size();
    while (reader.next(fields)) {
      if (fields.size() != header_fields || fields.size() < 2) continue;
      bool utf8 = true;
      for (const std::string& f : fields) utf8 = utf8 && !base::json_io::find_invalid_utf8(f);
      if (!utf8) continue;
      const std::optional<double> mach = base::read_decimal(fields[0]);
      const std::optional<double> cd = base::read_decimal(fields[1]);
      if (!mach || !cd) continue;
      points.push_back({*mach, *cd});
    }
  }
  // next() also returns false on a read failure, so the failure is checked only after the loop. An
  // empty file, or one whose records are all skipped, gives success with no points.
  if (opened->failure()) return base::Err(*opened->failure());
  return points;
}

}  // namespace orvane::engine::drag
