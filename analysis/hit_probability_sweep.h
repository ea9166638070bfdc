// The hit-probability sweep over range (`monte-carlo --wez`): for each range
// of a list, the probability that a shot lands on a target of a given size
// and the group of error sources that dominates the miss.
//
// sweep_hit_probability first checks the span (kStepError, kSpanError), then
// the spreads: each must be finite, the wind direction's not negative, and
// the wind-speed spread combined with the wind call error in quadrature,
// σw = hypot(wind std, call error), finite; each refusal names its option.
// The ranges run from the start by repeated addition of the step while the
// range is at most end + 1e-9 × step, at most kMaxSweepRanges of them. For
// the range R at position m of the list:
//   - the nominal shot is solved out to D = 2 × max(R, 1000 m) and read at R
//     (wez_solve_target_plane); it reaches R when its point lies at least at
//     R − kReachToleranceM. A failed solve ends the sweep with the engine's
//     error;
//   - P(hit) comes from N runs of the Monte Carlo perturbation model
//     (engine/monte_carlo.h; the aim azimuth spread is half the launch
//     angle's, the wind-speed spread σw) drawn from a generator seeded with
//     m XOR kRangeSeedSalt, so the same command prints the same numbers. A
//     run's impact is its offset from the nominal point plus that point,
//     measured from the point of aim kPointOfAimHeightM up; a rectangle is
//     hit within half its width and height, a circle within its radius
//     (edges included). A run that falls short is a miss, a failed run is not
//     counted, and no counted run gives P(hit) 0;
//   - when the nominal reaches R, seven solves each move one input by one
//     spread (AttributionSource) and measure the squared miss at R; the
//     shares of the groups wind call, MV SD and other follow from them
//     (attribute_misses). A failed solve ends the sweep with its error.
// The sweep prints nothing; the `monte-carlo` command prints its report
// (commands/monte_carlo.h).
//
// Every solve runs on the worker threads (base/parallel_for.h). Each range's
// variates are drawn on the calling thread, range after range in the
// model's order, and solved in batches of a fixed size, and errors are reported in the order one thread
// would meet them, so the output never depends on the thread count.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/value_enums.h"
#include "engine/cli_api.h"
#include "engine/drag.h"
#include "engine/vector3.h"

namespace orvane::analysis {

// ---- The shot of both `monte-carlo` modes ----

inline constexpr double kMuzzleHeightM = 1.5;
inline constexpr double kSightHeightM = 0.05;
// The ground, where a flight ends.
inline constexpr double kGroundHeightM = 0.0;

struct MonteCarloLoad {
  double muzzle_velocity_mps = 0.0;
  double launch_angle_rad = 0.0;
  double bc = 0.0;  // G1
  double mass_kg = 0.0;
  double diameter_m = 0.0;
  double cant_rad = 0.0;
};

// The engine's default record with the load, the muzzle kMuzzleHeightM above
// the ground at kGroundHeightM, the sight kSightHeightM above the bore, and
// the custom drag curve when one is given.
engine::BallisticInputs monte_carlo_shot_inputs(const MonteCarloLoad& load,
                                                std::optional<engine::DragTable> drag_table);

// ---- The sweep ----

inline constexpr std::size_t kMaxSweepRanges = 100000;
inline constexpr std::uint64_t kRangeSeedSalt = 0x57455A00;
// The point of aim: the line of sight above the ground (1.55 m).
inline constexpr double kPointOfAimHeightM = kMuzzleHeightM + kSightHeightM;
inline constexpr double kReachToleranceM = 1e-6;
inline constexpr const char* kStepError = "--wez-step must be a positive, finite distance";
inline constexpr const char* kSpanError = "--wez-end must be finite and >= --wez-start";

// A target centred on the point of aim, width horizontal.
struct WezRectangle {
  double width_m = 0.0;
  double height_m = 0.0;
};
struct WezCircle {
  double radius_m = 0.0;
};
using WezTargetSize = std::variant<WezRectangle, WezCircle>;

// The group of error sources that dominates a range's miss.
enum class WezErrorSource : std::uint8_t { WindCall = 0, MvSd = 1, Other = 2 };

struct WezRow {
  double range_m = 0.0;
  double p_hit = 0.0;
  std::optional<WezErrorSource> dominant_error_source;
  double wind_call_share = 0.0;
  double mv_sd_share = 0.0;
  double other_share = 0.0;
  bool attribution_unavailable = false;
};

struct WezReport {
  WezTargetSize target_size;
  double wind_speed_std_mps = 0.0;
  double wind_call_error_mps = 0.0;
  double combined_wind_speed_std_mps = 0.0;
  std::uint64_t num_sims_per_step = 0;
  std::vector<WezRow> rows;
};

// What the command hands the sweep, already in these units.
struct WezSweepRequest {
  std::uint64_t sims_per_range = 0;
  WezTargetSize target = WezRectangle{};
  std::optional<engine::DragTable> drag_table;
  double muzzle_velocity_mps = 0.0;
  double launch_angle_deg = 0.0;
  double bc = 0.0;
  double mass_kg = 0.0;
  double diameter_m = 0.0;
  double velocity_std_mps = 0.0;
  double angle_std_deg = 0.0;
  double bc_std = 0.0;
  double wind_speed_std_mps = 0.0;
  double wind_direction_std_deg = 0.0;
  double wind_speed_mps = 0.0;
  double wind_direction_deg = 0.0;  // where the wind comes from: 0 headwind, 90 from the right
  double wind_vertical_mps = 0.0;
  double wind_call_error_mps = 0.0;
  double start_m = 0.0;
  double end_m = 0.0;
  double step_m = 0.0;
  double cant_deg = 0.0;
};

// A refused argument (a message) or a failed nominal or attribution solve.
using SweepError = std::variant<std::string, engine::OrvaneError>;

// The ranges of a span that passed the checks.
std::vector<double> wez_ranges(double start_m, double end_m, double step_m);

// The point where a solve out to `solve_range_m` crosses the plane at
// `range_m`: interpolated in x between the first pair of points that
// brackets it, else the last point.
base::Result<engine::Vector3, engine::OrvaneError> wez_solve_target_plane(
    engine::BallisticInputs inputs, const engine::WindConditions& wind, const engine::AtmosphericConditions& atmosphere,
    double solve_range_m, double range_m);

// The seven attribution solves, in this order; a source whose spread is not
// greater than zero is not solved and contributes nothing.
enum class AttributionSource : std::uint8_t {
  Velocity, Angle, Bc, Azimuth, WindDirection, WindSpeedSpread, WindCall
};
inline constexpr std::size_t kAttributionSources = 7;

struct Attribution {
  double wind_call_share = 0.0;
  double mv_sd_share = 0.0;
  double other_share = 0.0;
  std::optional<WezErrorSource> dominant;
};

// Shares of the squared misses (indexed by AttributionSource): other is
// angle + BC + azimuth + wind direction + wind-speed spread, the total
// (velocity + wind call) + other. Without a positive total every share is 0
// and nothing dominates; otherwise the largest positive share dominates,
// compared in the order wind call, MV SD, other, a tie going to the later.
Attribution attribute_misses(const std::array<double, kAttributionSources>& squared_miss_m2);

// The sweep itself.
base::Result<WezReport, SweepError> sweep_hit_probability(const WezSweepRequest& request);

}  // namespace orvane::analysis
