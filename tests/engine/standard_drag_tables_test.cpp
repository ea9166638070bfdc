/*
 * Tests the drag-table layer: the embedded G1 and G7 curves, the compiled-in G6, G8 and fallback
 * point lists, one shared table under concurrent first use, embedded-text parsing, and the .npy
 * and CSV readers with their npy, then CSV, then built-in fallback chain. The helper npy_bytes
 * writes .npy files byte by byte, so header text, version, byte order and data length can each be
 * varied on their own. WorkingDirectory moves the current directory so that table discovery can be
 * tested relative to it. Standard tables are built once per process, so any files they should read
 * must exist before their first use.
 */
#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/drag.h"
#include "support/engine_fixtures.h"
#include "support/fifo_watchdog.h"

namespace orvane::engine {
namespace {

using drag::DragPoint;
using testing::TempDir;
using testing::write_file;

// Keeps only the Mach column, in file order, so a case can state which rows survived parsing
// without restating their Cd values.
std::vector<double> machs(std::span<const DragPoint> points) {
  std::vector<double> out;
  for (const DragPoint& p : points) out.push_back(p.mach);
  return out;
}

// Exact equality is used throughout: the counts, end values and Mach-1 Cd must come back unchanged
// from the stored curves, and interpolate(1.0) must return the stored value with no rounding.
TEST(StandardDragTables, EmbeddedAndBuiltInCurves) {
  struct Case {
    const DragTable& table;
    std::size_t points;
    double first_cd, mach_one_cd, last_cd;
  };
  const Case cases[] = {
      {drag::g1_drag_table(), 79, 0.2629, 0.4805, 0.4988},
      {drag::g7_drag_table(), 84, 0.1198, 0.3803, 0.1618},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table.size(), c.points);
    EXPECT_EQ(c.table.cd().front(), c.first_cd);
    EXPECT_EQ(c.table.interpolate(1.0), c.mach_one_cd);
    EXPECT_EQ(c.table.cd().back(), c.last_cd);
    EXPECT_EQ(c.table.mach().back(), 5.0);
  }
  EXPECT_EQ(drag::builtin_g6_points().size(), 79u);
  EXPECT_EQ(drag::builtin_g8_points().size(), 78u);
  // Every compiled-in curve is a valid curve.
  for (auto points : {drag::builtin_g6_points(), drag::builtin_g8_points(),
                      drag::g1_fallback_points(), drag::g7_fallback_points()}) {
    std::vector<double> cd;
    for (const DragPoint& p : points) cd.push_back(p.cd);
    EXPECT_TRUE(DragTable::try_new(machs(points), cd).ok());
  }
  for (const DragTable* t : {&drag::g1_drag_table(), &drag::g7_drag_table()})
    EXPECT_TRUE(DragTable::try_new(t->mach(), t->cd()).ok());
  // The same instance every time; unnamed codes read G1.
  EXPECT_EQ(&drag::standard_drag_table(DragModel::G7), &drag::g7_drag_table());
  EXPECT_EQ(&drag::standard_drag_table(static_cast<DragModel>(6)), &drag::g1_drag_table());
}

// Eight threads race to build the G8 table on first use. Each thread writes only its own slot, and
// join orders those writes before the checks. Every thread must see the same address, and the
// table must have the full 78 built-in points.
TEST(StandardDragTables, FirstUseFromManyThreadsBuildsOneTable) {
  std::vector<const DragTable*> seen(8, nullptr);
  std::vector<std::thread> readers;
  for (std::size_t i = 0; i < seen.size(); ++i)
    readers.emplace_back([&seen, i] { seen[i] = &drag::standard_drag_table(DragModel::G8); });
  for (std::thread& t : readers) t.join();
  for (const DragTable* table : seen) EXPECT_EQ(table, seen.front());
  EXPECT_EQ(seen.front()->size(), 78u);
}

// Spaces around fields are trimmed, a third field is ignored, CRLF is accepted, and lines that are
// not numeric, have no comma or are blank are skipped. Text with nothing but a header falls back
// to the given points, here Mach {0, 1}.
TEST(StandardDragTables, EmbeddedTextParsing) {
  const DragPoint fallback[] = {{0, 0.1}, {1, 0.2}};
  const DragTable parsed = drag::parse_embedded_drag_table(
      "  0.5 , 0.25 ,extra\r\nnot,a number\nno comma\n\n1.0,0.40\n", fallback);
  EXPECT_EQ(parsed.mach(), (std::vector<double>{0.5, 1.0}));
  EXPECT_EQ(parsed.cd(), (std::vector<double>{0.25, 0.40}));
  const DragTable empty = drag::parse_embedded_drag_table("mach,cd\n", fallback);
  EXPECT_EQ(empty.mach(), (std::vector<double>{0, 1}));
}

// ---- .npy files

std::string npy_bytes(const std::string& descr, bool fortran, const std::string& shape,
                      const std::vector<double>& values, int version = 1, bool big_endian = false) {
  // The header is padded with spaces so that prefix, header and newline fill a multiple of 64
  // bytes. For example, prefix 10 with a 70-character header gives 81, so 47 spaces are added to
  // reach 128.
  std::string header = "{'descr': '" + descr + "', 'fortran_order': " +
                       (fortran ? "True" : "False") + ", 'shape': " + shape + ", }";
  // Version 1 has a 2-byte header-length field, so its prefix is magic 6 + version 2 + length 2 =
  // 10. Every other version here has a 4-byte field and a prefix of 12.
  const std::size_t prefix = version == 1 ? 10 : 12;
  while ((prefix + header.size() + 1) % 64 != 0) header.push_back(' ');
  header.push_back('\n');
  std::string out = "\x93NUMPY";
  out.push_back(static_cast<char>(version));
  out.push_back('\0');
  const std::size_t n = header.size();
  // The header length is written least significant byte first, which is how the reader will decode
  // it.
  for (std::size_t i = 0; i < (version == 1 ? 2u : 4u); ++i)
    out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  out += header;
  // Values are written as raw IEEE-754 bit patterns, and nothing checks them against descr. This
  // lets a case declare one type or shape while holding other bytes.
  for (double v : values) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) {
      const int shift = big_endian ? 8 * (7 - i) : 8 * i;
      out.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
  }
  return out;
}

// Every layout must decode to the same points. In Fortran order the whole Mach column comes first.
// Big-endian and versions 2 and 3 are also covered. With shape (2, 3) only the first two columns
// are used, so the 9s are never read.
TEST(DragTableFiles, NpyReaderLayouts) {
  TempDir dir;
  struct Case {
    std::string bytes;
    std::vector<DragPoint> points;
  };
  const std::vector<DragPoint> three = {{0, 0.3}, {1, 0.5}, {2, 0.4}};
  const std::vector<Case> cases = {
      {npy_bytes("<f8", false, "(3, 2)", {0, 0.3, 1, 0.5, 2, 0.4}), three},
      {npy_bytes("<f8", true, "(3, 2)", {0, 1, 2, 0.3, 0.5, 0.4}), three},
      {npy_bytes(">f8", false, "(3, 2)", {0, 0.3, 1, 0.5, 2, 0.4}, 1, true), three},
      {npy_bytes("<f8", false, "(3, 2)", {0, 0.3, 1, 0.5, 2, 0.4}, 2), three},
      {npy_bytes("<f8", false, "(3, 2)", {0, 0.3, 1, 0.5, 2, 0.4}, 3), three},
      // Extra columns are ignored.
      {npy_bytes("<f8", false, "(2, 3)", {0, 0.3, 9, 1, 0.5, 9}), {{0, 0.3}, {1, 0.5}}},
      {npy_bytes("<f8", true, "(2, 3)", {0, 1, 0.3, 0.5, 9, 9}), {{0, 0.3}, {1, 0.5}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto path = dir.path() / ("t" + std::to_string(i) + ".npy");
    write_file(path, cases[i].bytes);
    const auto points = drag::read_npy_drag_points(path);
    ASSERT_TRUE(points.ok()) << i << ": " << points.error();
    ASSERT_EQ(points->size(), cases[i].points.size()) << i;
    for (std::size_t k = 0; k < points->size(); ++k) {
      EXPECT_EQ((*points)[k].mach, cases[i].points[k].mach) << i;
      EXPECT_EQ((*points)[k].cd, cases[i].points[k].cd) << i;
    }
  }
}

// Bytes 8 and 9 hold the version-1 header length. Setting both to 0xff claims a 65535-byte header,
// far longer than the file. huge_v2 does the same to all four length bytes of a version-2 file.
TEST(DragTableFiles, NpyReaderRefusesUnusableAndLyingFiles) {
  TempDir dir;
  std::string huge_header = npy_bytes("<f8", false, "(1, 2)", {0, 0.3});
  huge_header[8] = '\xff';
  huge_header[9] = '\xff';
  std::string huge_v2 = npy_bytes("<f8", false, "(1, 2)", {0, 0.3}, 2);
  huge_v2[8] = huge_v2[9] = huge_v2[10] = huge_v2[11] = '\xff';
  // Each entry must fail to read. The overflow shapes ask for 2^62 × 4 × 8 bytes, a count too
  // large for 64 bits, and 10^18 elements, none of which a tiny file can hold.
  const std::vector<std::string> refused = {
      "",
      "\x93NUMPY",
      "not a numpy file at all",
      npy_bytes("<f4", false, "(2, 2)", {0, 0}),                 // 32-bit floats (16 bytes)
      npy_bytes("<f8", false, "(3, 1)", {0, 1, 2}),              // one column
      npy_bytes("<f8", false, "(0, 2)", {}),                     // no rows
      npy_bytes("<f8", false, "(4,)", {0, 0.3, 1, 0.5}),         // one dimension
      npy_bytes("<f8", false, "(1, 2, 1)", {0, 0.3}),            // three dimensions
      npy_bytes("<i8", false, "(1, 2)", {0, 0.3}),
      npy_bytes("<f8", false, "(2, 2)", {0, 0.3, 1}),            // short data
      npy_bytes("<f8", false, "(1, 2)", {0, 0.3, 7}),            // data after the array
      npy_bytes("<f8", false, "(4611686018427387904, 4)", {0, 0.3}),  // count overflows
      npy_bytes("<f8", false, "(99999999999999999999999, 2)", {0, 0.3}),
      npy_bytes("<f8", false, "(1000000000, 1000000000)", {0, 0.3}),
      huge_header,
      huge_v2,
      npy_bytes("<f8", false, "(1, 2)", {0, 0.3}, 4),            // unknown version
  };
  for (std::size_t i = 0; i < refused.size(); ++i) {
    const auto path = dir.path() / ("bad" + std::to_string(i) + ".npy");
    write_file(path, refused[i]);
    EXPECT_FALSE(drag::read_npy_drag_points(path).ok()) << i;
  }
  // A file that does not exist is reported as an error, not read as an empty table.
  EXPECT_FALSE(drag::read_npy_drag_points(dir.path() / "missing.npy").ok());
}

// ---- CSV files and the fallback chain

TEST(DragTableFiles, CsvReader) {
  // The first line is always taken as the header, even if it is numeric. Quotes are stripped but
  // spaces are not. A row counts only if its field count matches the header's, its first two
  // fields parse, and it is valid UTF-8. An empty file is not an error; it yields no points.
  TempDir dir;
  struct Case {
    std::string text;
    std::vector<double> machs;
  };
  const std::vector<Case> cases = {
      {"mach,cd\n0.5,0.25\n1.0,0.40\n", {0.5, 1.0}},
      {"0.5,0.25\n1.0,0.40\n", {1.0}},                         // first line is the header
      {"mach,cd\n0.5, 0.25\n1.0, 0.40\n", {}},                 // untrimmed fields do not read
      {"mach,cd\r\n\"0.5\",\"0.25\"\r\n\r\n1.0,0.40", {0.5, 1.0}},
      {"mach,cd\n0.5,0.25,9\n1.0\n2.0,0.3\n", {2.0}},          // field counts must match
      {"a,b,c\n0.5,0.25,x\n", {0.5}},
      {"mach,cd\n0.5,0.25\n\xff\xfe,0.3\n1,0.3\xc3\n2,0.2\n", {0.5, 2.0}},  // invalid UTF-8
      {"mach,cd\n\"0.5\n\",0.2\n0.7,0.3\n", {0.7}},            // quoted line break
      {"", {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto path = dir.path() / ("t" + std::to_string(i) + ".csv");
    write_file(path, cases[i].text);
    const auto points = drag::read_csv_drag_points(path);
    ASSERT_TRUE(points.ok()) << i;
    EXPECT_EQ(machs(*points), cases[i].machs) << i;
  }
}

// This checks each step of the fallback order. With no files the built-in curve is used. A CSV
// alone is read. A .npy it cannot use falls through to the CSV, and a valid .npy wins over the
// CSV. A CSV that yields no points falls through to the built-in curve, never to an empty table.
TEST(DragTableFiles, LoadFallsThroughNpyCsvBuiltIn) {
  TempDir dir;
  const DragTable builtin = DragTable::from_points(drag::builtin_g6_points());
  EXPECT_EQ(drag::load_drag_table(dir.path(), "g6", drag::builtin_g6_points()), builtin);

  write_file(dir.path() / "g6.csv", "mach,cd\n0.5,0.25\n1.0,0.40\n");
  EXPECT_EQ(drag::load_drag_table(dir.path(), "g6", drag::builtin_g6_points()).mach(),
            (std::vector<double>{0.5, 1.0}));

  write_file(dir.path() / "g6.npy", npy_bytes("<f4", false, "(2, 2)", {0, 0}));
  EXPECT_EQ(drag::load_drag_table(dir.path(), "g6", drag::builtin_g6_points()).mach(),
            (std::vector<double>{0.5, 1.0}));

  write_file(dir.path() / "g6.npy", npy_bytes("<f8", false, "(3, 2)", {0, 0.3, 1, 0.5, 2, 0.4}));
  const DragTable from_npy = drag::load_drag_table(dir.path(), "g6", drag::builtin_g6_points());
  EXPECT_EQ(from_npy.mach(), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(from_npy.cd(), (std::vector<double>{0.3, 0.5, 0.4}));

  write_file(dir.path() / "g8.csv", "mach,cd\n0.5, 0.25\n");
  EXPECT_EQ(drag::load_drag_table(dir.path(), "g8", drag::builtin_g8_points()),
            DragTable::from_points(drag::builtin_g8_points()));
}

// FIFOs with table names must neither block nor be read, and the watchdog fails the test if the
// load waits. Shape 67108864 × 2 × 8 bytes is exactly 2^30 bytes, so only the size cap can reject
// that file. The .npy error message does not include the path, but the CSV message does.
TEST(DragTableFiles, PipesAndFilesPastTheCapFallThroughToTheBuiltInCurve) {
  TempDir dir;
  const std::vector<std::filesystem::path> pipes = {dir.path() / "g6.npy", dir.path() / "g6.csv"};
  for (const auto& pipe : pipes) ASSERT_TRUE(testing::make_fifo(pipe));
  EXPECT_TRUE(testing::returns_without_waiting(pipes, [&] {
    EXPECT_EQ(drag::load_drag_table(dir.path(), "g6", drag::builtin_g6_points()),
              DragTable::from_points(drag::builtin_g6_points()));
  }));

  // Sparse files of a gigabyte: an array whose shape fills it exactly, and
  // a table without a line end.
  const std::string cap = std::to_string(drag::kMaxDragTableFileBytes);
  const std::string header = npy_bytes("<f8", false, "(67108864, 2)", {});
  write_file(dir.path() / "g8.npy", header);
  std::filesystem::resize_file(dir.path() / "g8.npy", header.size() + (std::uintmax_t{1} << 30));
  EXPECT_EQ(drag::read_npy_drag_points(dir.path() / "g8.npy").error(), "npy file is larger than " + cap + " bytes");
  write_file(dir.path() / "g8.csv", "");
  std::filesystem::resize_file(dir.path() / "g8.csv", std::uintmax_t{1} << 30);
  EXPECT_EQ(drag::read_csv_drag_points(dir.path() / "g8.csv").error(),
            "'" + (dir.path() / "g8.csv").string() + "' is larger than " + cap + " bytes");
  EXPECT_EQ(drag::load_drag_table(dir.path(), "g8", drag::builtin_g8_points()),
            DragTable::from_points(drag::builtin_g8_points()));
}

// Changes the working directory for the life of the value.
class WorkingDirectory {
 public:
  // previous_ is captured in the initializer list, before the body changes the directory.
  // std::filesystem::current_path throws if the path does not exist.
  explicit WorkingDirectory(const std::filesystem::path& path)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  // The destructor runs on any exit from the scope, including a failed ASSERT, so later tests
  // start in the original directory.
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(DragTableFiles, FindDragTablesDirectory) {
  TempDir root;
  const auto work = root.path() / "a" / "b" / "c";
  std::filesystem::create_directories(work);
  {
    WorkingDirectory cd(work);
    // With no drag_tables anywhere above the current directory, the search returns an empty
    // result.
    EXPECT_FALSE(drag::find_drag_tables_dir());
  }
  std::filesystem::create_directories(work / "drag_tables");
  std::filesystem::create_directories(root.path() / "a" / "drag_tables");
  write_file(work.parent_path() / "drag_tables", "a file, not a directory");
  WorkingDirectory cd(work);
  // The regular file named drag_tables in a/b is passed over. The answer is a relative path, not
  // an absolute one.
  EXPECT_EQ(drag::find_drag_tables_dir(), std::filesystem::path("../../drag_tables"));
}

// G6 is taken from the .npy in the parent directory. G1 stays the embedded 79-point curve even
// though g1.csv is present. G8 has no file and so equals its built-in points.
TEST(DragTableFiles, G6FromAParentDirectoryAndG1NeverFromFiles) {
  // The standard tables are process-wide; this test runs in its own process
  // and reads them only after setting up the directory.
  TempDir root;
  const auto work = root.path() / "run";
  std::filesystem::create_directories(work);
  write_file(root.path() / "drag_tables" / "g6.npy",
             npy_bytes("<f8", false, "(3, 2)", {0, 0.3, 1, 0.5, 2, 0.4}));
  write_file(root.path() / "drag_tables" / "g1.csv", "mach,cd\n0,9\n1,9\n");
  WorkingDirectory cd(work);
  EXPECT_EQ(drag::g6_drag_table().mach(), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(drag::g1_drag_table().size(), 79u);
  EXPECT_EQ(drag::g8_drag_table(), DragTable::from_points(drag::builtin_g8_points()));
}

}  // namespace
}  // namespace orvane::engine
