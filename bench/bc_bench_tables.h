// The BC correction tables the benchmarks read, written once per process
// into a temporary directory that is removed at exit: a 1 MB .308 BC5D
// table (8 weights × 16 BCs × 8 muzzle velocities × 128 current velocities
// × 2 planes), the same table with a wrong checksum in a directory of its
// own, an empty directory, and a BCCR table of the same size.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/bc_table_files.h"

namespace orvane::bench {

struct BenchTables {
  std::filesystem::path root;
  std::filesystem::path good_dir;
  std::filesystem::path corrupt_dir;
  std::filesystem::path empty_dir;
  std::filesystem::path bccr_file;
  ~BenchTables() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

inline testing::GridSpec megabyte_grid(bool bccr) {
  testing::GridSpec grid;
  std::vector<float> velocities;
  for (int i = 0; i < 128; ++i) velocities.push_back(400.0f + 30.0f * static_cast<float>(i));
  const std::vector<float> weights = {120, 140, 150, 168, 175, 185, 200, 230};
  std::vector<float> bcs;
  for (int i = 0; i < 16; ++i) bcs.push_back(0.15f + 0.03f * static_cast<float>(i));
  const std::vector<float> muzzle = {2200, 2400, 2600, 2800, 3000, 3200, 3400, 3600};
  // BCCR: BC, weight, length (the muzzle axis stands in), velocity.
  grid.axes = bccr ? std::array{bcs, weights, muzzle, velocities}
                   : std::array{weights, bcs, muzzle, velocities};
  grid.drag_types = 2;
  grid.fill([](std::size_t p, std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
    return 0.9f + 0.01f * static_cast<float>(p + a % 3 + b % 5 + c % 2) + 0.0005f * d;
  });
  return grid;
}

inline const BenchTables& bench_tables() {
  static const BenchTables made = [] {
    char pattern[] = "/tmp/orvane-bc-bench-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    BenchTables t{root, root / "good", root / "corrupt", root / "empty", root / "table.bccr"};
    for (const auto& dir : {t.good_dir, t.corrupt_dir, t.empty_dir}) {
      std::filesystem::create_directories(dir);
    }
    const auto write = [](const std::filesystem::path& path, const std::string& bytes) {
      std::ofstream(path, std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    const testing::GridSpec grid = megabyte_grid(false);
    write(t.good_dir / "bc5d_308.bin", testing::bc5d_file_bytes(grid, 0.308f, "bench"));
    write(t.corrupt_dir / "bc5d_308.bin",
          testing::bc5d_file_bytes(grid, 0.308f, "bench", {.checksum = 1}));
    write(t.bccr_file, testing::bccr_file_bytes(megabyte_grid(true)));
    return t;
  }();
  return made;
}

}  // namespace orvane::bench
