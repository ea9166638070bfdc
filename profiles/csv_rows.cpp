/*
 * Finds one named row in a CSV file and keeps its non-empty fields under normalised column names.
 * load_csv_row opens the file with a size cap and reads records through CsvRecordReader, which
 * skips blank and '#' lines and handles quotes and CR, LF or CR LF endings. Each header name is
 * matched exactly or nearly against kKnownCsvColumns, with a warning on near matches. Every record
 * read is checked for valid UTF-8, and the first record whose first field matches ends the search;
 * csv_get_f64 and csv_get_text then read the map.
 */
#include "profiles/csv_rows.h"

#include <algorithm>
#include <vector>

#include "base/decimal_reader.h"
#include "base/json_io.h"
#include "base/unicode_text.h"
#include "base/whole_file.h"
#include "engine/drag.h"

namespace orvane::profiles {
namespace {

// Header names shorter than this are never matched by edit distance: two
// edits turn any two-letter name into MV, BC or DA.
constexpr std::size_t kShortestNearMatch = 4;
constexpr std::size_t kLargestNearMatchDistance = 2;

constexpr int kEnd = base::io::RegularFileReader::kEnd;

// One record of the file with where it starts.
struct CsvRecord {
  std::vector<std::string> fields;
  std::size_t line = 0;    // line of its first byte, from 1
  std::size_t offset = 0;  // byte offset of its first byte in the file
};

// Reads records one by one from a buffered file.
class CsvRecordReader {
 public:
  // Reads up to three bytes. If they are not the mark, they are unread in reverse order, because
  // pending_ is taken from the back, so later reads return a, b, c again. When the mark is
  // dropped, offset_ stays at 3, so record offsets still count file bytes.
  explicit CsvRecordReader(base::io::RegularFileReader& file) : file_(file) {
    // A byte-order mark at the very start is not part of the text.
    const int a = next();
    const int b = a == 0xEF ? next() : kEnd;
    const int c = b == 0xBB ? next() : kEnd;
    if (!(a == 0xEF && b == 0xBB && c == 0xBF)) {
      unread(c);
      unread(b);
      unread(a);
    }
  }

  // The next record, or nothing at the end of the file.
  std::optional<CsvRecord> read() {
    // Blank lines and lines starting with '#' are skipped and counted. '#' marks a comment only as
    // the first byte of a record, and a line of spaces is a record.
    while (true) {
      const int c = next();
      if (c == kEnd) return std::nullopt;
      if (c == '\n' || c == '\r') {
        end_line(c);
        continue;
      }
      if (c == '#') {
        skip_line();
        continue;
      }
      unread(c);
      return read_fields();
    }
  }

  const std::optional<std::string>& failure() const { return file_.failure(); }

 private:
  // Pushed-back bytes come first. offset_ counts every byte handed out, which is why unread must
  // undo the count.
  int next() {
    int c;
    if (!pending_.empty()) {
      c = pending_.back();
      pending_.pop_back();
    } else {
      c = file_.get();
    }
    if (c != kEnd) ++offset_;
    return c;
  }
  void unread(int c) {
    if (c == kEnd) return;
    pending_.push_back(c);
    --offset_;
  }
  // After a CR or LF: a CR followed by LF ends one line.
  void end_line(int c) {
    if (c == '\r') {
      const int d = next();
      if (d != '\n') unread(d);
    }
    ++line_;
  }
  void skip_line() {
    while (true) {
      const int c = next();
      if (c == kEnd) return;
      if (c == '\n' || c == '\r') {
        end_line(c);
        return;
      }
    }
  }

  // Splits one record on commas. A quote opens a quoted part only at a field's start; inside it,
  // "" gives one quote, and a single quote ends quoting while the field goes on, so "ab"cd reads
  // abcd. Reaching the end of the file inside quotes simply ends the record.
  CsvRecord read_fields() {
    CsvRecord record;
    record.line = line_;
    record.offset = offset_;
    std::string field;
    bool at_field_start = true;
    bool quoted = false;
    while (true) {
      const int c = next();
      if (quoted) {
        if (c == kEnd) break;
        if (c == '"') {
          const int d = next();
          if (d == '"') {
            field.push_back('"');
          } else {
            unread(d);
            quoted = false;
          }
          continue;
        }
        // Inside quotes only LF advances the line count, so CR LF counts once and a lone CR not at
        // all.
        if (c == '\n') ++line_;
        field.push_back(static_cast<char>(c));
        continue;
      }
      if (c == kEnd) break;
      if (c == '\n' || c == '\r') {
        end_line(c);
        break;
      }
      if (c == ',') {
        record.fields.push_back(std::move(field));
        field.clear();
        at_field_start = true;
        continue;
      }
      if (c == '"' && at_field_start) {
        quoted = true;
        at_field_start = false;
        continue;
      }
      at_field_start = false;
      field.push_back(static_cast<char>(c));
    }
    // The last field is always pushed, so every record has at least one field and "a," gives two.
    record.fields.push_back(std::move(field));
    return record;
  }

  base::io::RegularFileReader& file_;
  std::vector<int> pending_;
  std::size_t offset_ = 0;
  std::size_t line_ = 1;
};

// The UTF-8 fault of a record, in the reader's words.
std::optional<std::string> utf8_fault(const CsvRecord& record, std::size_t index) {
  for (std::size_t f = 0; f < record.fields.size(); ++f) {
    if (auto fault = base::json_io::find_invalid_utf8(record.fields[f])) {
      return "CSV parse error: record " + std::to_string(index) + " (line " + std::to_string(record.line) +
             ", field: " + std::to_string(f) + ", byte: " + std::to_string(record.offset) +
             "): invalid utf-8: invalid UTF-8 in field " + std::to_string(f) + " near byte index " +
             std::to_string(fault->offset);
    }
  }
  return std::nullopt;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && base::ascii_lowercase(a) == base::ascii_lowercase(b);
}

}  // namespace

const std::array<std::string_view, 56> kKnownCsvColumns{
    "RIFLE_NAME",    "BULLET_NAME",   "CALIBER",      "BULLET_LENGTH",         "VELOCITY",
    "MUZZLE_VELOCITY", "MV",          "ZERO_TEMP",    "ZERO_ALT",              "ZERO_RANGE",
    "ZERO_DISTANCE", "ZERO",          "BC",           "BC_TYPE",               "BC_ADJ",
    "BC_ADJUSTMENT", "BULLET_WEIGHT", "WIND_SPEED",   "TARGET_SPEED",          "WIND_ANGLE",
    "SIGHT_HEIGHT",  "BARREL_TWIST",  "TWIST_RATE",   "TWIST",                 "VELOCITY_ADJ",
    "VEL_ADJ",       "RANGE_MIN",     "RANGE_MAX",    "RANGE_INCR",            "GUN_MPH",
    "COA",           "POWDER_NAME",   "POWDER_CHARGE", "PLASTIC_TIP_LENGTH",   "JBM_BULLET_ID",
    "SPIN_DRIFT",    "CHART_TYPE",    "REGENERATE",   "V_OFFSET_MIL",          "H_OFFSET_MIL",
    "LATITUDE",      "LONGITUDE",     "DRAG_MODEL",   "LOCATION_NAME",         "ALTITUDE",
    "ALT",           "PRESSURE",      "PRESSURE(HPA OR INHG)", "TARGET_TEMP",  "TEMPERATURE",
    "TEMP",          "HUMIDITY",      "DA",           "DENSITY_ALTITUDE",      "WIND_DIR",
    "WIND_DIRECTION",
};

// Computes edit distance over code points, keeping one row of the table; diagonal holds the
// previous row's value at j - 1. Example: VELOCTY and VELOCITY are 1 apart.
std::size_t levenshtein_distance(std::string_view a, std::string_view b) {
  const std::vector<std::uint32_t> s = base::code_points(a);
  const std::vector<std::uint32_t> t = base::code_points(b);
  std::vector<std::size_t> row(t.size() + 1);
  for (std::size_t j = 0; j <= t.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= s.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= t.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t substitution = diagonal + (s[i - 1] == t[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[t.size()];
}

// Trims and upper-cases the name, then tries an exact match. Otherwise, a name of 4 or more code
// points takes the closest known name within 2 edits. Example: " bulet_weight" becomes
// BULLET_WEIGHT with near_match set.
HeaderName normalise_csv_header(std::string_view header) {
  std::string name = base::to_upper(base::trim_white_space(header));
  for (std::string_view known : kKnownCsvColumns) {
    if (name == known) return {std::move(name), false};
  }
  if (base::code_points(name).size() < kShortestNearMatch) return {std::move(name), false};
  std::optional<std::string_view> best;
  std::size_t best_distance = kLargestNearMatchDistance + 1;
  for (std::string_view known : kKnownCsvColumns) {
    const std::size_t distance = levenshtein_distance(name, known);
    // Distance 0 cannot occur after the exact pass, and the strict < keeps the earliest of equally
    // near names.
    if (distance >= 1 && distance < best_distance) {
      best = known;
      best_distance = distance;
    }
  }
  if (!best) return {std::move(name), false};
  return {std::string(*best), true};
}

base::Result<CsvRow> load_csv_row(const std::filesystem::path& path, std::string_view row_name,
                                  std::ostream& warnings) {
  auto file = base::io::RegularFileReader::open(path, kMaxCsvFileBytes);
  if (!file) return base::Err(base::io::error_naming_file(path, file.error()));
  CsvRecordReader reader(*file);

  std::optional<CsvRecord> header = reader.read();
  // Checked before the missing-header case, so a read error is not reported as a file without a
  // header.
  if (reader.failure()) return base::Err(base::io::error_naming_file(path, *reader.failure()));
  if (!header) return base::Err("CSV file has no header row");
  if (auto fault = utf8_fault(*header, 0)) return base::Err(*fault);

  std::vector<std::string> columns;
  for (const std::string& field : header->fields) {
    HeaderName normalised = normalise_csv_header(field);
    if (normalised.near_match) {
      warnings << "Warning: Column '" << base::trim_white_space(field) << "' not recognized - did you mean '"
               << normalised.name << "'? Using " << normalised.name << ".\n";
    }
    columns.push_back(std::move(normalised.name));
  }
  // Flushed so the column warnings appear before any later error.
  warnings.flush();

  // Data records count from 1. Each is checked for UTF-8 before its name is compared, so a bad
  // record before the match fails the load, while records after the match are never read.
  for (std::size_t index = 1;; ++index) {
    std::optional<CsvRecord> record = reader.read();
    if (reader.failure()) return base::Err(base::io::error_naming_file(path, *reader.failure()));
    if (!record) break;
    if (auto fault = utf8_fault(*record, index)) return base::Err(*fault);
    if (!equals_ignoring_ascii_case(record->fields.front(), row_name)) continue;

    CsvRow row;
    // The first column holds the row name. Marking it lets csv_get_f64 skip it; for example, with
    // header BC,MV the row name is not read as a BC.
    row.name_column = columns.front();
    const std::size_t count = std::min(columns.size(), record->fields.size());
    for (std::size_t i = 0; i < count; ++i) {
      std::string& text = record->fields[i];
      if (text.empty()) continue;
      // A later non-empty column with the first column's name clears the mark and replaces the
      // value: with header BC,MV,BC, the third field becomes the BC.
      if (i > 0 && columns[i] == row.name_column) row.name_column.clear();
      row.values[columns[i]] = std::move(text);
    }
    return row;
  }
  return base::Err("Row '" + std::string(row_name) + "' not found in CSV");
}

// Tries the names in order and returns the first value that parses. An unparseable value falls
// through to the next name, and after the last name to fallback.
double csv_get_f64(const CsvRow& row, std::initializer_list<std::string_view> columns, double fallback) {
  for (std::string_view column : columns) {
    const std::string key = base::to_upper(column);
    if (!row.name_column.empty() && key == row.name_column) continue;
    const auto it = row.values.find(key);
    if (it == row.values.end()) continue;
    if (std::optional<double> value = base::read_decimal(it->second)) return *value;
  }
  return fallback;
}

// This does not skip the name column. It gives nullopt for an empty field as well, since empty
// fields are never stored.
std::optional<std::string> csv_get_text(const CsvRow& row, std::string_view column) {
  const auto it = row.values.find(base::to_upper(column));
  if (it == row.values.end()) return std::nullopt;
  return it->second;
}

}  // namespace orvane::profiles
