// Monte Carlo dispersion: how shot-to-shot variation spreads the impacts of
// one load at one target plane.
//
// run_monte_carlo_with_wind_and_direction_std_dev solves one unperturbed
// baseline, then `num_simulations` runs. Each run draws, in this order, a
// muzzle-velocity offset, the launch angle, the BC, the aim azimuth, the wind
// speed and the wind direction, each as mean + spread × a standard normal
// variate around the record's and the wind's values, so a negative spread
// acts like its magnitude (only the wind direction's spread must not be
// negative). A drawn BC is raised to at least kMinimumDrawnBc, a negative
// drawn wind speed blows with its magnitude from the opposite direction, and
// the offset is added to the solver's muzzle velocity after construction
// (on top of any powder-temperature adjustment), never below 0. Every solve
// of a call flies out to 2 × max(first plane distance, 1000 m) in the
// record's own station atmosphere. A run records its final range, its impact
// velocity and its offset (0, dy, dz) from the baseline at the target plane,
// or the shortfall marker (0, kShortfallMarkerM, 0) when it never gets there;
// a run whose solve fails is dropped. On failure nothing is returned: the
// baseline's own error, or one of the texts of kNoBaselineAtPlane,
// the spread checks and kNoSuccessfulSimulations.
//
// The runs are solved on all worker threads (base/parallel_for.h), a fixed
// number at a time so that memory grows only with the runs recorded. Each
// thread draws from its own generator, seeded from the operating system's
// random source (32 bytes) the first time that thread draws and kept across
// calls, so results differ from call to call; when that source fails the call
// fails with kEntropyFailurePrefix and the system's reason.
//
// The perturbation model itself (draw_dispersion_run, fly_dispersion_run)
// also serves the repeatable hit-probability sweep, whose generator is
// seeded per range instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "engine/cli_api.h"
#include "engine/vector3.h"

namespace orvane::engine {

// y of a recorded impact that never reached the target plane.
inline constexpr double kShortfallMarkerM = -1e9;
// The smallest BC a run is solved with.
inline constexpr double kMinimumDrawnBc = 0.01;
// Every solve flies at least twice this far.
inline constexpr double kMinimumHalfSolveRangeM = 1000.0;
// Bytes of the operating system's random source behind each thread's generator.
inline constexpr std::size_t kSeedBytes = 32;

inline constexpr const char* kNoBaselineAtPlane = "Could not interpolate baseline at target distance";
inline constexpr const char* kNoSuccessfulSimulations = "No successful simulations";
inline constexpr const char* kEntropyFailurePrefix =
    "could not seed the Monte Carlo random generator from the operating system: ";

// The dispersion of one call, built by the caller and only read here.
struct MonteCarloParams {
  std::optional<double> target_distance;  // m; absent: the baseline's final range
  std::size_t num_simulations = 0;
  double velocity_std_dev = 0.0;    // m/s
  double angle_std_dev = 0.0;       // rad, launch angle
  double bc_std_dev = 0.0;          // BC units
  double wind_speed_std_dev = 0.0;  // m/s
  double base_wind_speed = 0.0;     // m/s; informative, the wind argument rules
  double base_wind_direction = 0.0; // rad; informative, the wind argument rules
  double azimuth_std_dev = 0.0;     // rad
};

// One entry per recorded run in each sequence, in run order.
struct MonteCarloResults {
  std::vector<double> ranges;             // m, each run's final downrange distance
  std::vector<double> impact_velocities;  // m/s
  std::vector<Vector3> impact_positions;  // m, (0, dy, dz) or the shortfall marker

  // (entries − entries with an impact at the plane) / entries; 0 without entries.
  double target_shortfall_fraction() const;
  // The median radial miss of the impacts at the plane (for an even count the
  // upper of the two middle values); nothing without such an impact.
  std::optional<double> target_plane_cep() const;
  // Impacts whose radial miss is strictly less than `radius_m`, over all
  // entries (shortfalls count as misses); 0 without entries.
  double hit_probability(double radius_m) const;
};

base::Result<MonteCarloResults, OrvaneError> run_monte_carlo_with_wind_and_direction_std_dev(
    BallisticInputs inputs, const WindConditions& wind, const MonteCarloParams& params,
    double wind_direction_std_dev);

// ---- The perturbation model shared with the hit-probability sweep ----

// Standard normal variates (Box-Muller, both values of a pair used) from a
// 64-bit Mersenne twister: the same seed gives the same sequence.
class NormalVariates {
 public:
  explicit NormalVariates(std::mt19937_64 engine) : engine_(std::move(engine)) {}
  double standard_normal();
  // mean + spread × a standard normal variate.
  double draw(double mean, double spread) { return mean + spread * standard_normal(); }

 private:
  std::mt19937_64 engine_;
  double spare_ = 0.0;
  bool has_spare_ = false;
};

// A generator seeded with 32 bytes of the operating system's random source,
// or the error of kEntropyFailurePrefix.
using EntropySource = base::Result<void, std::string> (*)(std::span<std::byte> bytes);
base::Result<NormalVariates, OrvaneError> seeded_from(EntropySource source);
// The operating system's source (getrandom). Tests may install a failing one;
// nullptr puts the system's back. Threads already seeded keep their generator.
base::Result<void, std::string> system_entropy(std::span<std::byte> bytes);
void set_entropy_source(EntropySource source);

// The spreads of one call, SI units.
struct DispersionSpreads {
  double velocity_mps = 0.0;
  double launch_angle_rad = 0.0;
  double bc = 0.0;
  double azimuth_rad = 0.0;
  double wind_speed_mps = 0.0;
  double wind_direction_rad = 0.0;
};

// The six values of one run, in the order they are drawn.
struct DispersionDraw {
  double velocity_offset_mps = 0.0;
  double launch_angle_rad = 0.0;
  double bc = 0.0;  // already raised to kMinimumDrawnBc
  double azimuth_rad = 0.0;
  double wind_speed_mps = 0.0;  // signed as drawn
  double wind_direction_rad = 0.0;
};

// Each spread finite (the wind direction's also not negative), checked in
// the order velocity, angle, BC, wind direction, wind speed, azimuth.
base::Result<void, OrvaneError> check_dispersion_spreads(const DispersionSpreads& spreads);

// Draws one run around the record's launch angle, BC and azimuth and the
// wind's speed and direction.
DispersionDraw draw_dispersion_run(NormalVariates& variates, const BallisticInputs& mean,
                                   const WindConditions& mean_wind,
                                   const DispersionSpreads& spreads);

// What every run of one call shares.
struct DispersionShot {
  const BallisticInputs& inputs;
  WindConditions wind;
  AtmosphericConditions atmosphere;
  double solve_range_m = 0.0;
  double plane_m = 0.0;
  Vector3 baseline_at_plane;  // the baseline's position at the plane
};

struct DispersionImpact {
  double range_m = 0.0;              // final downrange distance
  double impact_velocity_mps = 0.0;
  bool reached_plane = false;
  Vector3 offset_m;                  // (0, dy, dz) from the baseline; zero when short
};

// Solves one drawn run; nothing when the solve fails (the run is dropped).
std::optional<DispersionImpact> fly_dispersion_run(const DispersionShot& shot,
                                                   const DispersionDraw& draw);

// The station atmosphere of a record: its temperature, pressure and altitude,
// and its humidity fraction as a percentage clamped to [0, 100].
AtmosphericConditions record_station_atmosphere(const BallisticInputs& inputs);

// 2 × max(plane, kMinimumHalfSolveRangeM); a plane that is not a number
// counts as no plane.
double dispersion_solve_range_m(double plane_m);

}  // namespace orvane::engine
