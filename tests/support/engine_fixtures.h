// Shared builders of engine input records and solvers for the tests: the
// standard sea-level station, calm air, and a few projectiles that the
// tests of several modules use. One place, so that no test file keeps its
// own copy.
#pragma once

#include <filesystem>
#include <string>

#include "engine/cli_api.h"

namespace orvane::testing {

// 15 °C, 1013.25 hPa, 50 % humidity, 0 m.
engine::AtmosphericConditions standard_atmosphere();
// No wind.
engine::WindConditions calm_wind();
// A wind of `speed_mps` coming from `direction_deg` (0 headwind, 90 from the right).
engine::WindConditions wind_from(double speed_mps, double direction_deg);

// The default record (10 g, 7.62 mm, 800 m/s, G1 0.5).
engine::BallisticInputs default_inputs();
// A .308 in, 175 gr match bullet at 2600 ft/s with a G7 BC of 0.243.
engine::BallisticInputs g7_308_175gr();

// A solver over the record, calm wind and the standard atmosphere unless
// given, with station_conditions_resolved clear.
engine::TrajectorySolver make_solver(engine::BallisticInputs inputs);
engine::TrajectorySolver make_solver(engine::BallisticInputs inputs,
                                      engine::WindConditions wind,
                                      engine::AtmosphericConditions atmosphere,
                                      bool station_conditions_resolved = false);

// The station air of a solve of `solver`: its resolved station temperature
// and pressure and the density ratio of that air.
engine::derivatives::StationAir station_air_of(const engine::TrajectorySolver& solver);

// A fresh empty directory under the system temporary directory, removed
// with the value.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to a file, creating parent directories.
void write_file(const std::filesystem::path& path, const std::string& bytes);
// The whole of a file, byte for byte ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);

}  // namespace orvane::testing
