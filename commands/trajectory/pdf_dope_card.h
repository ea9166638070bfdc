// The printable dope card: US Letter pages with two header lines (rifle,
// place, atmosphere), a table of ranges with the drop, wind and lead holds in
// MIL or MOA in two column groups (every second line shaded), and a footer
// with the load data and a UTC timestamp, repeated over as many pages as the
// rows need. Rendering writes no file and prints nothing: it returns the PDF
// bytes or an error text.
//
// The card is set in Liberation Sans Regular and Bold, looked up by
// find_font_file in the font directories first and taken from the copies
// compiled into the program otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "commands/trajectory/dope_card_rows.h"

namespace orvane::commands::pdf_dope_card {

// Everything the card prints besides the rows.
struct DopeCardConfig {
  std::string rifle_name;
  std::string location_name;
  std::string solver;
  std::string powder;
  std::string bullet_name;
  std::string drag_model;       // "G1" or "G7"
  std::string adjustment_unit;  // "MIL" or "MOA"
  double density_altitude_ft = 0.0;
  double pressure_inhg = 0.0;
  double pressure_hpa = 0.0;
  double temperature_f = 0.0;
  double altitude_ft = 0.0;
  double wind_speed_mph = 0.0;
  double target_speed_mph = 0.0;
  double weight_gr = 0.0;
  double bc = 0.0;
  double velocity_fps = 0.0;
  float font_scale = 1.0f;
  bool bold_data = false;
};

// Named scales of the card's table text.
enum class FontSizePreset : std::uint8_t { Small, Medium, Large };

// "s"/"small", "m"/"medium", "l"/"large" in any case; anything else is none.
std::optional<FontSizePreset> font_size_preset_from_str(std::string_view text);
float font_size_preset_scale(FontSizePreset preset);

// The complete bytes of the TrueType font `name` + ".ttf" from the first font
// directory that has it (beside the executable, ~/.orvane/fonts, ./fonts,
// ../fonts), else the built-in copy for the two card fonts, else
// "Font {} not found". A candidate that exists but cannot be used is an
// error, not a fall-back: one that cannot be read, is not a regular file (a
// named pipe, a link to /dev/zero) or holds more than 64 MiB. The error
// names the file ("'PATH': Permission denied (os error 13)").
base::Result<std::vector<unsigned char>> find_font_file(std::string_view name);

// The layout quantities of one card, in single precision as printed.
struct DopeCardLayout {
  float scale = 1.0f;            // font_scale clamped to 0.5 ... 3.0
  float line_height_mm = 4.5f;   // 4.5 × scale
  int lines_per_column = 49;     // whole lines in 223.4 mm, at most 52
  int rows_per_page = 98;        // two column groups
  float text_size_pt = 8.0f;     // 8 × scale
  float unit_label_size_pt = 7.0f;
};
DopeCardLayout dope_card_layout(float font_scale);

// Header line 1, cut to 74 characters and "..." when longer than 77.
std::string dope_card_header_line1(const DopeCardConfig& config);
// The footer line with the load data.
std::string dope_card_footer_line(const DopeCardConfig& config);
// "Sat Mar 08 09:05:03 PM UTC 2025" for whole seconds since 1970 (UTC).
std::string dope_card_timestamp_text(std::int64_t seconds_since_epoch);

// Renders the card; rows are printed in the order given.
base::Result<std::vector<unsigned char>> generate_dope_card_pdf(const DopeCardConfig& config,
                                                          std::span<const DopeCardRow> rows);

}  // namespace orvane::commands::pdf_dope_card
