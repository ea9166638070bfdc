/*
 * Renders the dope card as PDF bytes in memory with cairo, using FreeType faces built from font
 * files found on disk or compiled into the program. generate_dope_card_pdf loads both fonts and
 * derives the layout from the font scale. It then draws each page through CardPage: two header
 * lines, eight column headings, rows split between a left and a right group, then the footer and a
 * timestamp. CardPage turns the card's millimetres (y up) into cairo points (y down). cairo
 * streams the document through append_to_buffer into a vector, which is returned once the surface
 * finishes without error.
 */
#include "commands/trajectory/pdf_dope_card.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>

#include "base/home_directory.h"
#include "base/text_format.h"
#include "base/whole_file.h"
#include "commands/trajectory/builtin_fonts.h"

namespace orvane::commands::pdf_dope_card {
namespace {

namespace fs = std::filesystem;

// Looked up as NAME.ttf by find_font_file; only these two names have a built-in fall-back when no
// directory holds the file.
constexpr const char* kRegularFontName = "LiberationSans-Regular";
constexpr const char* kBoldFontName = "LiberationSans-Bold";

// Page geometry in millimetres, y upwards from the lower-left corner.
constexpr double kPageWidth_mm = 215.9;
constexpr double kPageHeight_mm = 279.4;
// Millimetres to PDF points (72 per inch over 25.4 mm), so the page is about 612 × 792 points.
constexpr double kPointsPerMm = 2.834646;
constexpr double kTableLeft_mm = 11.95;
constexpr double kTableRight_mm = 203.95;
// The right group starts four 24 mm columns after the table's left edge (11.95 + 96), so heading
// columns 4 to 7 share their centres with the right group's row columns 0 to 3.
constexpr double kRightGroupLeft_mm = 107.95;
constexpr double kColumnWidth_mm = 24.0;
constexpr double kHeadingY_mm = 259.4;
constexpr double kHeaderLine1Y_mm = 269.4;
constexpr double kHeaderLine2Y_mm = 265.4;
constexpr double kHeaderRuleY_mm = 264.4;
constexpr double kHeaderTextSize_pt = 9.0;
constexpr double kFooterTextSize_pt = 8.0;
// Width estimates per point of font size: no font metrics are consulted.
constexpr double kCentredTextWidthFactor = 0.28;
constexpr double kTableTextWidthFactor = 0.3;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{0.78, 0, 0};
constexpr Rgb kGreen{0, 0.5, 0};
constexpr Rgb kBlue{0, 0, 0.78};
constexpr Rgb kShading{0.94, 0.94, 0.94};
constexpr Rgb kRuleGrey{0.7, 0.7, 0.7};
// Indexed by the column within a group; the headings loop over eight columns and takes entry k %
// 4.
constexpr Rgb kColumnColours[4] = {kBlack, kRed, kGreen, kBlue};
constexpr const char* kColumnHeadings[4] = {"Range", "Drop", "Wind", "Lead"};

// Reads the running program's path through /proc/self/exe; any error, or a path with no parent,
// gives nothing, and find_font_file then skips that directory.
std::optional<fs::path> executable_directory() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

// A font file is a few hundred kilobytes; the largest CJK fonts stay below
// this.
constexpr std::size_t kMaxFontFileBytes = std::size_t{64} << 20;

// --- A thin drawing layer over cairo in the card's own terms: millimetres
// with y upwards, separate fill and outline colours, fonts from bytes. ---

// FreeType's library lives for the whole process: cairo may keep font faces
// in its caches after a card is finished.
FT_Library freetype_library() {
  // Initialised once on first use, by the language's thread-safe static initialisation; a failed
  // start is kept as null, which load_font reports as an error on every call.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

// Owns the font bytes and the FreeType face until cairo lets go of the face.
struct LoadedFont {
  // FreeType reads the face directly from this buffer, so the bytes must stay alive and unmoved
  // for as long as the face exists.
  std::vector<unsigned char> bytes;
  FT_Face face = nullptr;
};

// Called by cairo when the last reference to the font face goes; it closes the FreeType face
// before freeing the bytes that face reads from.
void release_loaded_font(void* data) {
  auto* font = static_cast<LoadedFont*>(data);
  if (font->face != nullptr) FT_Done_Face(font->face);
  delete font;
}

// Only its address matters: cairo uses it as the key under which the LoadedFont is attached.
const cairo_user_data_key_t kLoadedFontKey{};

struct FontFaceDeleter {
  void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
};
using FontFace = std::unique_ptr<cairo_font_face_t, FontFaceDeleter>;

// Opens face index 0 of the bytes. Until font.release(), every early return frees the bytes
// through the unique_ptr.
base::Result<FontFace> load_font(std::vector<unsigned char> bytes, std::string_view name) {
  FT_Library library = freetype_library();
  if (library == nullptr) return base::Err(std::string("could not start the font engine"));
  auto font = std::make_unique<LoadedFont>();
  font->bytes = std::move(bytes);
  FT_Error error = FT_New_Memory_Face(library, font->bytes.data(),
                                      static_cast<FT_Long>(font->bytes.size()), 0, &font->face);
  if (error != 0 || font->face == nullptr)
    return base::Err("font " + std::string(name) + " is not a usable TrueType font");
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(font->face, 0);
  // If attaching fails, cairo will never call release_loaded_font, so the cairo face is dropped
  // and the FreeType face is closed here by hand; the unique_ptr then frees the bytes.
  if (cairo_font_face_set_user_data(face, &kLoadedFontKey, font.get(), release_loaded_font) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    FT_Done_Face(font->face);
    return base::Err(std::string("out of memory while loading a font"));
  }
  font.release();  // now owned by the cairo face
  return FontFace(face);
}

// cairo's write callback: each chunk of PDF output is appended to the vector passed as closure,
// and the callback always reports success.
cairo_status_t append_to_buffer(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Borrows the cairo context without owning it. Text and polygons use the fill colour, lines use
// the outline colour and thickness. Each call sets cairo's source itself, so mixing kinds of
// drawing needs no extra setup.
class CardPage {
 public:
  explicit CardPage(cairo_t* cr) : cr_(cr) {}

  void set_fill_colour(Rgb c) { fill_ = c; }
  void set_outline_colour(Rgb c) { outline_ = c; }
  void set_outline_thickness(double points) { thickness_pt_ = points; }

  void text(std::string_view utf8, cairo_font_face_t* font, double size_pt, double x_mm,
            double y_mm) {
    cairo_set_source_rgb(cr_, fill_.r, fill_.g, fill_.b);
    cairo_set_font_face(cr_, font);
    cairo_set_font_size(cr_, size_pt);
    cairo_move_to(cr_, x_pt(x_mm), y_pt(y_mm));
    // cairo_show_text needs a NUL-terminated string, which a string_view does not guarantee.
    std::string text(utf8);
    cairo_show_text(cr_, text.c_str());
  }

  void line(double x0_mm, double y0_mm, double x1_mm, double y1_mm) {
    cairo_set_source_rgb(cr_, outline_.r, outline_.g, outline_.b);
    cairo_set_line_width(cr_, thickness_pt_);
    cairo_move_to(cr_, x_pt(x0_mm), y_pt(y0_mm));
    cairo_line_to(cr_, x_pt(x1_mm), y_pt(y1_mm));
    cairo_stroke(cr_);
  }

  void filled_polygon(std::span<const std::pair<double, double>> corners_mm) {
    cairo_set_source_rgb(cr_, fill_.r, fill_.g, fill_.b);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    for (std::size_t i = 0; i < corners_mm.size(); ++i) {
      double x = x_pt(corners_mm[i].first), y = y_pt(corners_mm[i].second);
      if (i == 0) cairo_move_to(cr_, x, y); else cairo_line_to(cr_, x, y);
    }
    cairo_close_path(cr_);
    cairo_fill(cr_);
  }

 private:
  // The one place where the card's millimetres (y up) become cairo's points
  // (y down).
  static double x_pt(double x_mm) { return x_mm * kPointsPerMm; }
  // Example: the heading baseline at 259.4 mm lies (279.4 − 259.4) × 2.834646 ≈ 56.7 pt below the
  // top of the page.
  static double y_pt(double y_mm) { return (kPageHeight_mm - y_mm) * kPointsPerMm; }

  cairo_t* cr_;
  Rgb fill_ = kBlack;
  Rgb outline_ = kBlack;
  double thickness_pt_ = 1.0;
};

double centred_x(std::string_view text, double size_pt) {
  return (kPageWidth_mm - static_cast<double>(text.size()) * size_pt * kCentredTextWidthFactor) /
         2.0;
}

// Centres the text on the column by the same kind of estimate: "1000" at 8 pt counts as 4 × 8 ×
// 0.3 = 9.6 mm, so it starts 4.8 mm left of the centre.
double table_text_x(double column_centre_mm, std::string_view text, double size_pt) {
  return column_centre_mm -
         static_cast<double>(text.size()) * size_pt * kTableTextWidthFactor / 2.0;
}

void draw_separator_line(CardPage& page, double y_mm) {
  page.set_outline_colour(kRuleGrey);
  page.set_outline_thickness(0.3);
  // Runs from 10 mm to 10 mm short of the right page edge, slightly wider than the table.
  page.line(10.0, y_mm, 205.9, y_mm);
}

void draw_data_row(CardPage& page, cairo_font_face_t* font, const DopeCardRow& row, double x0_mm,
                   double top_mm, double size_pt, double scale) {
  // The range is printed as a whole number and the three holds with one decimal.
  const std::string texts[4] = {std::to_string(row.range_yards), base::format_fixed(row.drop, 1),
                                base::format_fixed(row.wind, 1), base::format_fixed(row.lead, 1)};
  // The baseline sits 2.5 mm × scale below the row's top, inside a row that is line_height_mm
  // tall.
  const double baseline = top_mm - 2.5 * scale;
  for (int k = 0; k < 4; ++k) {
    page.set_fill_colour(kColumnColours[k]);
    page.text(texts[k], font, size_pt,
              table_text_x(x0_mm + 12.0 + kColumnWidth_mm * k, texts[k], size_pt), baseline);
  }
}

std::int64_t seconds_since_epoch_now() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  std::int64_t s = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  // A clock reading before the epoch becomes 0.
  return s < 0 ? 0 : s;
}

std::string two_digits(std::int64_t v) {
  std::string s = std::to_string(v);
  // Pads only single-digit values; longer values keep all their digits.
  if (s.size() < 2) s.insert(s.begin(), '0');
  return s;
}

}  // namespace

std::optional<FontSizePreset> font_size_preset_from_str(std::string_view text) {
  // Only ASCII letters can lower-case into the accepted names.
  std::string lower;
  for (char c : text) lower.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  if (lower == "s" || lower == "small") return FontSizePreset::Small;
  if (lower == "m" || lower == "medium") return FontSizePreset::Medium;
  if (lower == "l" || lower == "large") return FontSizePreset::Large;
  return std::nullopt;
}

float font_size_preset_scale(FontSizePreset preset) {
  switch (preset) {
    case FontSizePreset::Small: return 0.8f;
    case FontSizePreset::Medium: return 1.0f;
    case FontSizePreset::Large: return 1.4f;
  }
  // Reached only for a value outside the three enumerators.
  return 1.0f;
}

base::Result<std::vector<unsigned char>> find_font_file(std::string_view name) {
  const std::string file_name = std::string(name) + ".ttf";
  std::vector<fs::path> directories;
  // Search order: beside the executable, the home font directory, then ./fonts and ../fonts,
  // relative to the working directory.
  if (auto exe_dir = executable_directory()) directories.push_back(*exe_dir / "fonts");
  if (auto home = base::io::home_directory()) directories.push_back(*home / ".orvane" / "fonts");
  directories.push_back(fs::path("./fonts"));
  directories.push_back(fs::path("../fonts"));
  for (const fs::path& dir : directories) {
    fs::path candidate = dir / file_name;
    struct stat info;
    // Only existence is tested here; read_regular_file checks the type, readability and the
    // kMaxFontFileBytes limit.
    if (::stat(candidate.c_str(), &info) != 0) continue;
    // The first candidate that exists decides: one that is not a usable
    // file is an error, not a reason to look further.
    auto bytes = base::io::read_regular_file(candidate, kMaxFontFileBytes);
    if (!bytes) return base::Err(base::io::error_naming_file(candidate, bytes.error()));
    return std::vector<unsigned char>(bytes->begin(), bytes->end());
  }
  // Reached only when no directory has the file.
  std::span<const unsigned char> builtin;
  if (name == kRegularFontName) builtin = builtin_font_regular();
  else if (name == kBoldFontName) builtin = builtin_font_bold();
  else return base::Err("Font " + std::string(name) + " not found");
  return std::vector<unsigned char>(builtin.begin(), builtin.end());
}

DopeCardLayout dope_card_layout(float font_scale) {
  DopeCardLayout layout;
  // A NaN scale passes the clamp unchanged; callers refuse it before solving.
  float s = font_scale;
  // Example: a scale of 0.2 becomes 0.5, and 5 becomes 3.0.
  if (s < 0.5f) s = 0.5f;
  if (s > 3.0f) s = 3.0f;
  layout.scale = s;
  layout.line_height_mm = 4.5f * s;
  // Example: scale 1 gives 223.4 / 4.5 ≈ 49.6, so 49 lines and 98 rows per page. Scale 0.8 gives
  // 3.6 mm lines and 62 lines, which is capped to 52 (104 rows).
  float lines = 223.4f / layout.line_height_mm;
  // A NaN scale makes lines NaN, and the line count falls back to 52.
  layout.lines_per_column = std::isfinite(lines) ? std::min(52, static_cast<int>(std::fmin(lines, 52.0f))) : 52;
  layout.rows_per_page = 2 * layout.lines_per_column;
  layout.text_size_pt = 8.0f * s;
  // Unit labels are always one point smaller than the table text, for example 7 pt at scale 1.
  layout.unit_label_size_pt = 8.0f * s - 1.0f;
  return layout;
}

std::string dope_card_header_line1(const DopeCardConfig& c) {
  std::string text = c.rifle_name + " Loc: " + c.location_name +
                     " DA:" + base::format_fixed(c.density_altitude_ft, 0) +
                     " ft Pressure:" + base::format_fixed(c.pressure_inhg, 2) + "/" +
                     base::format_fixed(c.pressure_hpa, 0) + " Temp:" + base::format_fixed(c.temperature_f, 0) +
                     " Alt:" + base::format_fixed(c.altitude_ft, 0) +
                     " Wind:" + base::format_fixed(c.wind_speed_mph, 0) + " Mph";
  // A longer line is cut so that the result is exactly 77 characters with the ellipsis; a
  // 90-character line keeps its first 74 characters.
  if (base::char_count(text) <= 77) return text;
  // Cut after the 74th character, at a character boundary.
  return std::string(base::leading_chars(text, 74)) + "...";
}

std::string dope_card_footer_line(const DopeCardConfig& c) {
  std::string model = c.drag_model;
  // Only ASCII capitals are lowered, so "G7" prints as "(g7)".
  for (char& ch : model)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return "Powder:" + c.powder + " Bullet:" + c.bullet_name +
         " Weight:" + base::format_fixed(c.weight_gr, 0) + "gr BC:" + base::format_fixed(c.bc, 3) + " (" +
         model + ") Vel:" + base::format_fixed(c.velocity_fps, 0) + "fps";
}

std::string dope_card_timestamp_text(std::int64_t seconds) {
  // Ordered so that day 0 of the count, and every seventh day after it, takes the first entry.
  static constexpr const char* kWeekdays[7] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (seconds < 0) seconds = 0;
  std::int64_t days = seconds / 86400, r = seconds % 86400;
  const std::int64_t hour = r / 3600, minute = (r % 3600) / 60, second = r % 60;
  const char* weekday = kWeekdays[days % 7];
  auto is_leap = [](std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  std::int64_t year = 1970;
  // Whole years are subtracted starting from 1970, leaving the zero-based day within the final
  // year.
  while (days >= (is_leap(year) ? 366 : 365)) {
    days -= is_leap(year) ? 366 : 365;
    ++year;
  }
  const int month_lengths[12] = {31, is_leap(year) ? 29 : 28, 31, 30, 31, 30,
                                 31, 31,                      30, 31, 30, 31};
  int month = 0;
  while (month < 11 && days >= month_lengths[month]) days -= month_lengths[month++];
  // Hour 0 prints as 12 AM and hour 12 as 12 PM. Example: 90061 s is day 1 and 01:01:01, so
  // weekday entry 1 and the second day of the first month at 01:01:01 AM.
  const std::int64_t hour12 = hour % 12 == 0 ? 12 : hour % 12;
  return std::string(weekday) + " " + kMonths[month] + " " + two_digits(days + 1) + " " +
         two_digits(hour12) + ":" + two_digits(minute) + ":" + two_digits(second) + " " +
         (hour < 12 ? "AM" : "PM") + " UTC " + std::to_string(year);
}

base::Result<std::vector<unsigned char>> generate_dope_card_pdf(const DopeCardConfig& config,
                                                          std::span<const DopeCardRow> rows) {
  // The regular font is loaded before the bold one; the first failure returns its error before any
  // surface exists.
  auto regular_bytes = find_font_file(kRegularFontName);
  if (!regular_bytes) return base::Err(regular_bytes.error());
  auto regular = load_font(std::move(regular_bytes).value(), kRegularFontName);
  if (!regular) return base::Err(regular.error());
  auto bold_bytes = find_font_file(kBoldFontName);
  if (!bold_bytes) return base::Err(bold_bytes.error());
  auto bold = load_font(std::move(bold_bytes).value(), kBoldFontName);
  if (!bold) return base::Err(bold.error());

  const DopeCardLayout layout = dope_card_layout(config.font_scale);
  const double s = layout.scale;
  const double h = layout.line_height_mm;
  // Only the row values change font; headings are always bold, and the header and footer are
  // always regular.
  cairo_font_face_t* data_font = config.bold_data ? bold->get() : regular->get();

  std::vector<unsigned char> pdf;
  // The vector is declared before the surface because cairo writes into it until
  // cairo_surface_finish.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      append_to_buffer, &pdf, kPageWidth_mm * kPointsPerMm, kPageHeight_mm * kPointsPerMm);
  const std::string title = config.rifle_name + " Dope Card";
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_t* cr = cairo_create(surface);
  CardPage page(cr);

  const std::size_t n = rows.size();
  const std::size_t per_page = static_cast<std::size_t>(layout.rows_per_page);
  // Ceiling division: 150 rows at 98 per page make 2 pages. With no rows the loop never runs and
  // nothing is drawn.
  const std::size_t pages = (n + per_page - 1) / per_page;
  for (std::size_t p = 1; p <= pages; ++p) {
    // Each earlier page is emitted when the next one begins; the last page is completed by
    // cairo_surface_finish.
    if (p > 1) cairo_show_page(cr);
    const std::size_t first = (p - 1) * per_page;
    const std::size_t end = std::min(n, p * per_page);
    const std::size_t m = end - first;
    // The left group takes the extra row of an odd count. Example: page 2 of 150 rows has m = 52,
    // split 26 and 26; m = 5 splits 3 and 2.
    const std::size_t left_rows = (m + 1) / 2;
    std::span<const DopeCardRow> left = rows.subspan(first, left_rows);
    std::span<const DopeCardRow> right = rows.subspan(first + left_rows, m - left_rows);

    const std::string header1 = dope_card_header_line1(config);
    page.set_fill_colour(kBlack);
    page.text(header1, regular->get(), kHeaderTextSize_pt, centred_x(header1, kHeaderTextSize_pt),
              kHeaderLine1Y_mm);
    const std::string header2 = "TargetSpeed:" + base::format_fixed(config.target_speed_mph, 0) +
                                " Solver: " + config.solver + " - Pg " + std::to_string(p);
    page.set_fill_colour(kBlack);
    page.text(header2, regular->get(), kHeaderTextSize_pt, centred_x(header2, kHeaderTextSize_pt),
              kHeaderLine2Y_mm);
    draw_separator_line(page, kHeaderRuleY_mm);

    // Columns 0 to 3 head the left group and 4 to 7 the right group, on the same centres that
    // draw_data_row uses.
    for (int k = 0; k < 8; ++k) {
      const double centre = kTableLeft_mm + 12.0 + kColumnWidth_mm * k;
      const std::string heading = kColumnHeadings[k % 4];
      const std::string unit = k % 4 == 0 ? "Yd" : config.adjustment_unit;
      page.set_fill_colour(kColumnColours[k % 4]);
      page.text(heading, bold->get(), layout.text_size_pt,
                table_text_x(centre, heading, layout.text_size_pt), kHeadingY_mm);
      page.set_fill_colour(kColumnColours[k % 4]);
      page.text(unit, bold->get(), layout.unit_label_size_pt,
                table_text_x(centre, unit, layout.unit_label_size_pt), kHeadingY_mm - 3.0 * s);
    }

    for (std::size_t i = 0; i < left.size(); ++i) {
      // Row i's band runs from top down to top − h, so row 0 begins one line below the heading
      // baseline, leaving room for the unit labels.
      const double top = kHeadingY_mm - h * static_cast<double>(i + 1);
      // Shading is drawn before the row's text so the text stays on top. It spans both groups, on
      // every second row starting with the second.
      if (i % 2 == 1) {
        const std::pair<double, double> corners[4] = {
            {kTableLeft_mm, top}, {kTableRight_mm, top}, {kTableRight_mm, top - h},
            {kTableLeft_mm, top - h}};
        page.set_fill_colour(kShading);
        page.filled_polygon(corners);
      }
      draw_data_row(page, data_font, left[i], kTableLeft_mm, top, layout.text_size_pt, s);
      // The right group is never longer than the left, so each right row shares a line with a left
      // row, and the right group ends first on an odd count.
      if (i < right.size())
        draw_data_row(page, data_font, right[i], kRightGroupLeft_mm, top, layout.text_size_pt, s);
    }

    // y_end is the bottom of the last left row. The rule, footer and stamp hang 1, 5 and 9 mm
    // below it, so on a short last page they follow the table rather than the page foot.
    const double y_end = kHeadingY_mm - h * static_cast<double>(left.size() + 1);
    draw_separator_line(page, y_end - 1.0);
    const std::string footer = dope_card_footer_line(config);
    page.set_fill_colour(kBlack);
    page.text(footer, regular->get(), kFooterTextSize_pt, centred_x(footer, kFooterTextSize_pt),
              y_end - 5.0);
    // Read again for each page, so pages drawn across a second boundary can show different times.
    const std::string stamp = dope_card_timestamp_text(seconds_since_epoch_now());
    page.set_fill_colour(kBlack);
    page.text(stamp, regular->get(), kFooterTextSize_pt, centred_x(stamp, kFooterTextSize_pt),
              y_end - 9.0);
  }

  // The context goes first. Finishing flushes the remaining output through append_to_buffer. The
  // status is read before the surface is destroyed, and it is the only check of cairo errors
  // during the whole rendering.
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    return base::Err(std::string("could not write the PDF document: ") + cairo_status_to_string(status));
  return pdf;
}

}  // namespace orvane::commands::pdf_dope_card
