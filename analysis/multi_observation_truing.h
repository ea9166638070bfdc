// Multi-observation truing: the muzzle velocity and, when the observations
// can tell it apart from the velocity, the BC that reproduce several observed
// drops at once. Every predicted drop is the truing drop model with
// interpolation, in the observations' drop unit (MIL: drop / x * 1000, MOA:
// drop / x * 57.29577951308232 * 60, inches: drop / 0.0254); a residual is
// predicted minus observed.
//
// 1. Observations: (--range, --measured-drop) first, then one per "RANGE:DROP"
//    text in order (split at ':' into exactly two parts, each trimmed and read
//    as a number, the range first; both finite; metric ranges are metres and
//    become yards, drops stay in the drop unit). Each range must be positive
//    and finite, each drop finite and non-zero, and no two ranges closer than
//    1e-6 yd. Any failure is the operation's error before anything is fitted.
// 2. Velocity alone (BC held at the input): Gauss-Newton from 3000 ft/s with a
//    central difference of max(0.1 %, 0.5 ft/s), steps of at most 300 ft/s,
//    the velocity held within 1000..5000 ft/s, until a step is under 0.05
//    ft/s, the derivative vanishes, or after 40 iterations.
// 3. Identifiability at that velocity and the input BC: the BC sensitivity
//    ratio BC |dp/dBC| / (MV |dp/dMV|) and the condition number (1 + a) / (1 - a)
//    of the two sensitivity directions (a = |cosine| between them). The joint
//    fit runs only for ratio >= 0.2 and a finite condition <= 1000; otherwise
//    BC is held and the reason says why.
// 4. Joint fit: bounded Levenberg-Marquardt over velocity (1000..5000 ft/s) and
//    BC (0.05..2.0), at most 40 outer iterations and 30 damping attempts each.
//    Its result is kept only when BC stays clear of the bounds (0.05005 <
//    BC < 1.998) and the RMS residual is no worse than the velocity-only one
//    (+1e-9); otherwise BC is held with the reason.
// 5. The report: residuals at the final point, their RMS, a quality line, the
//    diagnostics; the `true-velocity` command prints it
//    (commands/true_velocity_fit_report.h).
// Every drop-model error ends the operation at once with that error. The
// predictions of each step run on all cores, those of one velocity and BC
// sharing one zeroing and one solved path; every prediction is still the
// drop model's own, the result is the same as on one thread, and an error is
// the one the first failing call in the sequential order would give.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/truing_drop_model.h"
#include "base/result.h"
#include "base/unit_factors.h"
#include "base/value_enums.h"

namespace orvane::analysis {

namespace truing {
inline constexpr double kVelocityFitStartFps = 3000.0;
inline constexpr double kMinVelocityFps = 1000.0;
inline constexpr double kMaxVelocityFps = 5000.0;
inline constexpr double kMaxVelocityStepFps = 300.0;
inline constexpr double kVelocityConvergedFps = 0.05;
inline constexpr std::uint64_t kMaxFitIterations = 40;
inline constexpr double kFitMinBc = 0.05;
inline constexpr double kFitMaxBc = 2.0;
inline constexpr double kAcceptedBcLow = 0.05005;
inline constexpr double kAcceptedBcHigh = 1.998;
inline constexpr double kMinSensitivityRatio = 0.2;
inline constexpr double kMaxConditionNumber = 1000.0;
inline constexpr double kDuplicateRangeYd = 1e-6;
// Drops in MOA as degrees × 60: the fit's own factor, not the tables' 3438.
inline constexpr double kFitMoaPerRadian = base::kDegreesPerRadian * 60.0;
}  // namespace truing

struct TruingObservation {
  double range_yd = 0.0;
  double drop = 0.0;  // in the drop unit
};

enum class TruingMode { MvOnly, JointMvBc };

struct MultiTruingReport {
  std::vector<TruingObservation> observations;
  std::vector<double> predicted_drops;  // at the final point, drop unit
  std::vector<double> residuals;        // predicted - observed
  std::string quality_line;
  std::string bc_hold_reason;  // empty when the joint fit was kept
  double fitted_muzzle_velocity = 0.0;  // ft/s
  double fitted_bc = 0.0;
  double input_bc = 0.0;
  double rms_residual = 0.0;
  std::uint64_t iterations = 0;
  double bc_sensitivity_ratio = 0.0;
  double condition_number = 0.0;  // may be infinite
  TruingMode mode = TruingMode::MvOnly;
  bool converged = true;
};

// The shot and the drop unit shared by every prediction of one truing.
class TruingContext {
 public:
  TruingContext(const TruingShot& shot, base::DropUnit drop_unit);

  base::DropUnit drop_unit() const { return drop_unit_; }
  const TruingDropModel& model() const { return model_; }
  // The predicted drop in the drop unit.
  base::Result<double, TruingError> predicted_drop(double muzzle_velocity_fps, double bc,
                                             double range_yd) const;
  // A drop of the model (with interpolation) in the drop unit.
  double in_drop_unit(const DropAtRange& drop) const;

 private:
  TruingDropModel model_;
  base::DropUnit drop_unit_;
};

// "mil", "moa" or "in": the drop unit's word in labels, keys and the quality line.
std::string_view drop_unit_label(base::DropUnit unit);

// "observation range must be a positive finite distance (got {})" (the
// range in yards) unless the range is positive and finite.
std::optional<std::string> observation_range_fault(double range_yd);

// Step 1 of the header: the observations, or the message that refuses them.
base::Result<std::vector<TruingObservation>, std::string> read_truing_observations(
    std::span<const std::string> observed_texts, double measured_drop, double range_yd,
    bool imperial);

// "MV-only fit, good: RMS residual 0.081 mil (BC held fixed)" and its like.
std::string truing_quality_line(TruingMode mode, base::DropUnit drop_unit, bool converged, double rms,
                                double condition_number);

// Steps 2 to 5 on checked observations.
base::Result<MultiTruingReport, TruingError> fit_multi_observation_truing(
    const TruingContext& context, std::vector<TruingObservation> observations, double input_bc);

}  // namespace orvane::analysis
