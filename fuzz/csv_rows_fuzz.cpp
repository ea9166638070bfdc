// libFuzzer target: the CSV rows of --profile and --location. The first
// byte gives the length (0-15) of the wanted row name, the bytes after it
// the name, the rest the file. A row found must be read by every column
// look-up without fault, and hold only non-empty fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "fuzz/memory_file.h"
#include "profiles/csv_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::cli;
  if (size == 0) return 0;
  const std::size_t name_length = data[0] & 0x0F;
  if (size < 1 + name_length) return 0;
  const std::string_view row_name(reinterpret_cast<const char*>(data + 1), name_length);
  static MemoryFile file;
  std::ostringstream warnings;
  auto row = load_csv_row(file.hold(data + 1 + name_length, size - 1 - name_length), row_name, warnings);
  if (!row) return 0;
  for (const auto& [column, text] : row->values) {
    if (text.empty()) std::abort();
    if (csv_get_text(*row, column) != text) std::abort();
  }
  (void)csv_get_f64(*row, {"VELOCITY", "MV", "BC"}, 0.0);
  (void)csv_get_f64(*row, {"latitude", "ALTITUDE"}, 0.0);
  return 0;
}
