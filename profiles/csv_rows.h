// CSV profile and location rows for the trajectory command.
//
// load_csv_row reads a spreadsheet-style CSV file (commas, double-quote
// quoting, records ending at LF, CR or CRLF, a leading byte-order mark
// skipped, lines starting with '#' and empty lines skipped, records of any
// length, fields never trimmed), recognises the header names against
// kKnownCsvColumns and returns the first data row whose first field equals the
// wanted name (ASCII letters compared without case).
//
// Header names are trimmed and upper-cased; a name that is not known exactly
// but lies within edit distance 2 of a known one (counted in characters; only
// for names of four characters or more, so that short headers such as "ID" or
// "RH" keep their own name) takes the nearest known name, the earliest in
// table order on a tie, and a warning is written for it.
//
// The file is read through the guarded reader (base/whole_file.h): a named
// pipe or a device is refused at once, and reading stops with an error past
// kMaxCsvFileBytes, so that a file without a line end cannot make a record
// grow without bound. Errors about the file name it.
//
// csv_get_f64 reads a number from the row under the first of several column
// names that holds one; the row's own name (its first field) is never read as
// a number.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

#include "base/std_streams.h"

namespace orvane::profiles {

// Rifle and site tables are a few kilobytes; reading stops past this.
inline constexpr std::uint64_t kMaxCsvFileBytes = 4 * 1024 * 1024;

// The column names a header is matched against, in table order (the order
// decides ties).
extern const std::array<std::string_view, 56> kKnownCsvColumns;

// One chosen row: normalised column name -> the field's text (quotes removed,
// nothing trimmed); only the row's non-empty fields.
struct CsvRow {
  std::map<std::string, std::string> values;
  // The column that holds the row's name (its first field), or empty when a
  // later column of the same name replaced that value.
  std::string name_column;

  bool empty() const { return values.empty(); }
};

// The normalised name of one header field, and the known name it was
// matched to by edit distance (when it was not an exact match).
struct HeaderName {
  std::string name;
  bool near_match = false;
};
HeaderName normalise_csv_header(std::string_view header);

// Edit distance between two texts, counted in characters.
std::size_t levenshtein_distance(std::string_view a, std::string_view b);

// Reads the row named `row_name` from the CSV file at `path`. Writes one
// "Warning: Column ... not recognized" line per near-matched header to
// `warnings` before looking for the row.
base::Result<CsvRow> load_csv_row(const std::filesystem::path& path, std::string_view row_name,
                            std::ostream& warnings = base::standard_error());

// The first of `columns` (upper-cased before the look-up) whose text parses
// whole as a decimal number; `fallback` when none does.
double csv_get_f64(const CsvRow& row, std::initializer_list<std::string_view> columns, double fallback);

// The text of a column, when the row has it.
std::optional<std::string> csv_get_text(const CsvRow& row, std::string_view column);

}  // namespace orvane::profiles
