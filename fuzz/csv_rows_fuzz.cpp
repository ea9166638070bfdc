// libFuzzer target: the CSV rows of --profile and --location. The first
// byte gives the length (0-15) of the wanted row name, the bytes after it
// the name, the rest the file. A row found must carry the wanted name (ASCII
// letters compared without case) in its name column, hold only non-empty
// fields, and be read by every column look-up without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "fuzz/memory_file.h"
#include "profiles/csv_rows.h"

namespace {

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  if (size == 0) return 0;
  const std::size_t name_length = data[0] & 0x0F;
  if (size < 1 + name_length) return 0;
  const std::string_view row_name(reinterpret_cast<const char*>(data + 1), name_length);
  static MemoryFile file;
  std::ostringstream warnings;
  auto row = profiles::load_csv_row(file.hold(data + 1 + name_length, size - 1 - name_length), row_name, warnings);
  if (!row) return 0;
  // An empty name column means the name was replaced by a later column of
  // the same name (or the header left the first name empty).
  if (const auto name = row->values.find(row->name_column); !row->name_column.empty() && name != row->values.end()) {
    if (!same_ignoring_ascii_case(name->second, row_name)) std::abort();
  }
  for (const auto& [column, text] : row->values) {
    if (text.empty()) std::abort();
    if (profiles::csv_get_text(*row, column) != text) std::abort();
  }
  (void)profiles::csv_get_f64(*row, {"VELOCITY", "MV", "BC"}, 0.0);
  (void)profiles::csv_get_f64(*row, {"latitude", "ALTITUDE"}, 0.0);
  return 0;
}
