/*
 * Builds engine inputs and solvers with fixed values for tests and derives station air from a
 * solver. It also provides a self-removing temporary directory with whole-file read and write
 * helpers. The short make_solver delegates to the long one, which hands
 * station_conditions_resolved to the solver's named constructor.
 */
#include "support/engine_fixtures.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <stdexcept>

#include <unistd.h>

#include "engine/atmosphere.h"

namespace orvane::testing {

engine::AtmosphericConditions standard_atmosphere() { return {15.0, 1013.25, 50.0, 0.0}; }

engine::WindConditions calm_wind() { return {0.0, 0.0, 0.0}; }

engine::WindConditions wind_from(double speed_mps, double direction_deg) {
  // Degrees become radians here, so 90 gives π/2 ≈ 1.5708. The last field is set to 0.
  return {speed_mps, direction_deg * std::numbers::pi / 180.0, 0.0};
}

engine::BallisticInputs default_inputs() { return engine::BallisticInputs{}; }

engine::BallisticInputs g7_308_175gr() {
  engine::BallisticInputs in;
  in.bc_value = 0.243;
  in.drag_model = engine::DragModel::G7;
  in.bullet_mass = 175.0 * base::kKgPerGrain;
  in.bullet_diameter = 0.308 * base::kMetresPerInch;
  in.bullet_length = 1.24 * base::kMetresPerInch;
  // 2600 ft/s times 0.3048 is 792.48 m/s.
  in.muzzle_velocity = 2600.0 * 0.3048;
  in.twist_rate = 10.0;
  return in;
}

engine::TrajectorySolver make_solver(engine::BallisticInputs inputs) {
  return make_solver(std::move(inputs), calm_wind(), standard_atmosphere());
}

engine::TrajectorySolver make_solver(engine::BallisticInputs inputs,
                                      engine::WindConditions wind,
                                      engine::AtmosphericConditions atmosphere,
                                      bool station_conditions_resolved) {
  return engine::TrajectorySolver::new_with_station_atmosphere_resolution(
      std::move(inputs), wind, atmosphere, station_conditions_resolved);
}

engine::derivatives::StationAir station_air_of(const engine::TrajectorySolver& solver) {
  // Takes the temperature and pressure the solve uses and turns them, with the humidity, into
  // density. The speed of sound is discarded, and density is returned as a ratio to
  // kStandardDensityKgM3.
  const auto [t, p] = solver.station_temperature_pressure();
  const auto [density, speed_of_sound] =
      engine::atmosphere::calculate_atmosphere(t, p, solver.atmosphere.humidity);
  (void)speed_of_sound;
  return {t, p, density / engine::atmosphere::kStandardDensityKgM3};
}

TempDir::TempDir() {
  // The process id, a shared atomic counter and a random number make names unlikely to clash.
  // create_directory returns false when the path already exists, so up to 100 names are tried
  // before throwing.
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = base / ("orvane-test-" + std::to_string(::getpid()) + "-" +
                                   std::to_string(counter++) + "-" + std::to_string(seed()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  // The error_code form of remove_all reports failure in ec instead of throwing. A removal failure
  // is therefore ignored rather than escaping the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  // Parent directories are made first because ofstream does not create them.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace orvane::testing
