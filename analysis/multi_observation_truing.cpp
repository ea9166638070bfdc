/*
 * Fits muzzle velocity, and BC when the data allow, to drops observed at several ranges.
 * fit_multi_observation_truing first fits velocity alone with BC held, then measures at that point
 * how well the observations separate velocity from BC. Only when they do separate does it run a
 * damped two-parameter fit starting from the velocity-only result, and it keeps that result only
 * if BC stays inside the accepted band and the RMS residual is no worse. Every prediction in these
 * stages goes through one PredictionBatch, used as clear, add, run, with results read back in add
 * order. read_truing_observations parses and checks the observations beforehand, and
 * truing_quality_line grades the final fit.
 */
#include "analysis/multi_observation_truing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "base/command_units.h"
#include "base/decimal_reader.h"
#include "base/parallel_for.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "engine/solve_validation.h"

namespace orvane::analysis {

using truing::kAcceptedBcHigh;
using truing::kAcceptedBcLow;
using truing::kDuplicateRangeYd;
using truing::kFitMaxBc;
using truing::kFitMinBc;
using truing::kFitMoaPerRadian;
using truing::kMaxConditionNumber;
using truing::kMaxFitIterations;
using truing::kMaxVelocityFps;
using truing::kMaxVelocityStepFps;
using truing::kMinSensitivityRatio;
using truing::kMinVelocityFps;
using truing::kVelocityConvergedFps;
using truing::kVelocityFitStartFps;

namespace {

// Finite-difference steps are 0.1% of the value with a floor: velocity_step(2800) = 2.8 ft/s but
// velocity_step(300) = 0.5; bc_step(0.5) = 0.0005 but bc_step(0.05) = 0.0001.
constexpr double kRelativeStep = 0.001;
constexpr double kMinVelocityStepFps = 0.5;
constexpr double kMinBcStep = 0.0001;
// fit_velocity_only stops when the summed squared slopes fall below this, since its Gauss-Newton
// step divides by that sum.
constexpr double kVanishingCurvature = 1e-12;
// Joint-fit damping starts here. It is multiplied by 10 when the damped system is near singular
// and by 4 after a rejected step. It is halved after an accepted one, down to kMinDamping, and the
// fit ends once it passes kMaxDamping.
constexpr double kStartDamping = 0.001;
constexpr double kSingularDeterminant = 1e-20;
constexpr double kSingularDampingFactor = 10.0;
constexpr double kRejectedDampingFactor = 4.0;
constexpr double kMaxDamping = 1e12;
constexpr double kMinDamping = 1e-9;
// Attempts per joint iteration; an iteration that uses them all without lowering the sum of
// squares ends the fit at the current point.
constexpr int kMaxDampingAttempts = 30;
// Floor for the diagonal that scales the damping, so damping still acts on a parameter whose
// sensitivity vanishes.
constexpr double kMinDiagonalScale = 1e-12;
// The joint fit converges when the relative velocity change plus the relative BC change of an
// accepted step falls below this.
constexpr double kConvergedChange = 1e-6;
// Relative changes of a step are measured against at least these.
constexpr double kChangeVelocityFloorFps = 1.0;
constexpr double kChangeBcFloor = 0.001;
// When the two sensitivity directions are parallel to within this, the condition number is left
// infinite.
constexpr double kParallelCosineLimit = 1e-15;
// The joint fit is kept only if its RMS residual is no more than this above the velocity-only one.
constexpr double kRmsTolerance = 1e-9;

double velocity_step(double velocity_fps) {
  return std::fmax(kRelativeStep * velocity_fps, kMinVelocityStepFps);
}
double bc_step(double bc) { return std::fmax(kRelativeStep * bc, kMinBcStep); }

// Runs a step's independent predictions on all cores into slots that are
// reused from step to step. Predictions that share a velocity and BC share
// one zeroing and one path out to their farthest range (see
// TruingDropModel::path_when_zeroed); a path that cannot be solved that far
// is solved again range by range, so every error is the one the drop model
// gives for that range alone. The first error in query order wins, as it
// would on one thread.
class PredictionBatch {
 public:
  // Reserving for the widest step keeps every add within capacity for the batch's whole life.
  PredictionBatch(const TruingContext& context, std::size_t capacity) : context_(context) {
    queries_.reserve(capacity);
    shots_.reserve(capacity);
    drops_.reserve(capacity);
    errors_.reserve(capacity);
  }

  // drops_ and errors_ are left as they are; run() reassigns both to the query count.
  void clear() {
    queries_.clear();
    shots_.clear();
  }
  // Shots are matched by exact equality of velocity and BC, so the three velocities of a
  // velocity-only step form three shots whatever the number of observations. A query's index is
  // its position in add order, which is also its slot in run()'s result.
  void add(double velocity_fps, double bc, double range_yd) {
    std::size_t shot = 0;
    while (shot < shots_.size() &&
           !(shots_[shot].velocity_fps == velocity_fps && shots_[shot].bc == bc)) {
      ++shot;
    }
    if (shot == shots_.size()) shots_.push_back({velocity_fps, bc, range_yd});
    // A shot's path is solved out to its farthest query, so one path serves all of its nearer
    // ranges.
    shots_[shot].farthest_range_yd = std::fmax(shots_[shot].farthest_range_yd, range_yd);
    queries_.push_back({range_yd, shot});
  }

  // Each shot writes only the slots of its own queries, so the parallel shots never touch the same
  // element. The returned span views drops_, whose values the next run overwrites.
  base::Result<std::span<const double>, TruingError> run() {
    drops_.assign(queries_.size(), 0.0);
    errors_.assign(queries_.size(), std::nullopt);
    base::parallel_for(shots_.size(), [this](std::size_t shot) { predict_shot(shot); });
    for (std::optional<TruingError>& error : errors_) {
      if (error) return base::Err(std::move(*error));
    }
    return std::span<const double>(drops_);
  }

 private:
  // One prediction to make: an observation's range at one of the shots.
  struct DropQuery {
    double range_yd = 0.0;
    std::size_t shot = 0;
  };
  // A distinct (velocity, BC) of the batch.
  struct Shot {
    double velocity_fps = 0.0;
    double bc = 0.0;
    double farthest_range_yd = 0.0;
  };

  // Fills the slots of every query of one shot; touches no other slot.
  void predict_shot(std::size_t shot_index) {
    const TruingDropModel& model = context_.model();
    const Shot& shot = shots_[shot_index];
    // One zeroing per shot; if it fails, every query of this shot gets that error.
    auto angle = model.zero_angle_rad(shot.velocity_fps, shot.bc);
    std::optional<base::Result<std::vector<engine::TrajectoryPoint>, TruingError>> path;
    if (angle) {
      path = model.path_when_zeroed(shot.velocity_fps, shot.bc, *angle, shot.farthest_range_yd);
    }
    // Scans every query to find this shot's own, so a run makes queries × shots checks in all.
    for (std::size_t i = 0; i < queries_.size(); ++i) {
      if (queries_[i].shot != shot_index) continue;
      if (!angle) {
        errors_[i] = angle.error();
        continue;
      }
      const double range_yd = queries_[i].range_yd;
      auto drop = [&]() -> base::Result<DropAtRange, TruingError> {
        // The per-range fallback lets a nearer range still get its drop when the path to the
        // farthest range could not be solved.
        if (*path) return model.drop_on_path(**path, range_yd, /*interpolate=*/true);
        auto own = model.path_when_zeroed(shot.velocity_fps, shot.bc, *angle, range_yd);
        if (!own) return base::Err(std::move(own).error());
        return model.drop_on_path(*own, range_yd, /*interpolate=*/true);
      }();
      if (drop) {
        drops_[i] = context_.in_drop_unit(*drop);
      } else {
        errors_[i] = std::move(drop).error();
      }
    }
  }

  const TruingContext& context_;
  std::vector<DropQuery> queries_;
  std::vector<Shot> shots_;
  std::vector<double> drops_;
  std::vector<std::optional<TruingError>> errors_;
};

// Sum of squared residuals at (velocity, BC).
base::Result<double, TruingError> squared_residuals(PredictionBatch& batch,
                                              std::span<const TruingObservation> observations,
                                              double velocity_fps, double bc) {
  // One query per observation, all at one (velocity, BC), so drops[i] pairs with observations[i]
  // and a single path serves them all; residuals are predicted minus observed.
  batch.clear();
  for (const TruingObservation& o : observations) batch.add(velocity_fps, bc, o.range_yd);
  auto drops = batch.run();
  if (!drops) return base::Err(std::move(drops).error());
  double sum = 0.0;
  for (std::size_t i = 0; i < observations.size(); ++i) {
    const double residual = (*drops)[i] - observations[i].drop;
    sum += residual * residual;
  }
  return sum;
}

struct VelocityOnlyFit {
  double muzzle_velocity_fps = 0.0;
  std::uint64_t iterations = 0;
};

// Gauss-Newton on the velocity alone, BC held.
base::Result<VelocityOnlyFit, TruingError> fit_velocity_only(PredictionBatch& batch,
                                                       std::span<const TruingObservation> observations,
                                                       double bc) {
  // Starts from kVelocityFitStartFps whatever the input, with BC held at `bc`.
  double velocity = kVelocityFitStartFps;
  for (std::uint64_t iteration = 1;; ++iteration) {
    const double h = velocity_step(velocity);
    batch.clear();
    // Three queries per observation, at v, v + h and v − h, land at slots 3i, 3i+1 and 3i+2 of the
    // result.
    for (const TruingObservation& o : observations) {
      batch.add(velocity, bc, o.range_yd);
      batch.add(velocity + h, bc, o.range_yd);
      batch.add(velocity - h, bc, o.range_yd);
    }
    auto drops = batch.run();
    if (!drops) return base::Err(std::move(drops).error());
    double jacobian_residual = 0.0;
    double jacobian_squared = 0.0;
    for (std::size_t i = 0; i < observations.size(); ++i) {
      const double residual = (*drops)[3 * i] - observations[i].drop;
      const double slope = ((*drops)[3 * i + 1] - (*drops)[3 * i + 2]) / (2.0 * h);
      jacobian_residual += slope * residual;
      jacobian_squared += slope * slope;
    }
    if (jacobian_squared < kVanishingCurvature) return VelocityOnlyFit{velocity, iteration};
    // Gauss-Newton step −Σslope·residual / Σslope², clamped: with Σslope·residual = −2 and Σslope²
    // = 0.01 the raw step is +200 ft/s before the clamp to ±kMaxVelocityStepFps.
    const double step =
        std::clamp(-jacobian_residual / jacobian_squared, -kMaxVelocityStepFps, kMaxVelocityStepFps);
    const double next = std::clamp(velocity + step, kMinVelocityFps, kMaxVelocityFps);
    // Returns when the clamped step is under kVelocityConvergedFps or at kMaxFitIterations, in
    // either case with the clamped next velocity.
    if (std::fabs(next - velocity) < kVelocityConvergedFps) return VelocityOnlyFit{next, iteration};
    if (iteration == kMaxFitIterations) return VelocityOnlyFit{next, kMaxFitIterations};
    velocity = next;
  }
}

// How well the observations separate muzzle velocity from BC at one point.
struct TruingIdentifiability {
  double bc_sensitivity_ratio = 0.0;
  double condition_number = 0.0;
};

struct JointTruingFit {
  double muzzle_velocity_fps = 0.0;
  double bc = 0.0;
  std::uint64_t iterations = 0;
  bool converged = false;
};

// Only called when the observations do not separate. The condition test comes first and is written
// negated so an infinite or NaN condition takes it; otherwise the low sensitivity ratio is the
// reason.
std::string held_reason_for(const TruingIdentifiability& id, double input_bc) {
  const double condition = id.condition_number;
  if (!(condition <= kMaxConditionNumber)) {
    return "observation ranges are too similar to separate MV from BC (condition " +
           engine::solve_validation::format_exponent(condition, 3) + " > " +
           engine::solve_validation::format_exponent(kMaxConditionNumber, 0) +
           "); BC held at input " + base::format_fixed(input_bc, 3);
  }
  return "observations do not constrain BC (BC sensitivity ratio " +
         base::format_fixed(id.bc_sensitivity_ratio, 4) + " < " + base::format_fixed(kMinSensitivityRatio, 2) +
         " threshold); BC held at input " + base::format_fixed(input_bc, 3) +
         ". Add a longer-range / transonic observation to fit BC.";
}

// An observation's drop at a point and its central-difference slopes there.
struct DropSensitivity {
  double drop = 0.0;         // only when asked for
  double by_velocity = 0.0;  // per ft/s
  double by_bc = 0.0;
};

// For every observation, in order: the drop at (velocity, BC) when
// `with_drop`, then the drops at velocity + and - its step, then at BC + and
// - its step.
base::Result<void, TruingError> drop_sensitivities(PredictionBatch& batch,
                                             std::span<const TruingObservation> observations,
                                             double velocity, double bc, bool with_drop,
                                             std::vector<DropSensitivity>& out) {
  // Layout per observation: the optional drop, then v+hv, v−hv, bc+hb and bc−hb, giving five
  // distinct shots with the drop and four without.
  const double hv = velocity_step(velocity);
  const double hb = bc_step(bc);
  batch.clear();
  for (const TruingObservation& o : observations) {
    if (with_drop) batch.add(velocity, bc, o.range_yd);
    batch.add(velocity + hv, bc, o.range_yd);
    batch.add(velocity - hv, bc, o.range_yd);
    batch.add(velocity, bc + hb, o.range_yd);
    batch.add(velocity, bc - hb, o.range_yd);
  }
  auto drops = batch.run();
  if (!drops) return base::Err(std::move(drops).error());
  const std::size_t per_observation = with_drop ? 5 : 4;
  // out is cleared and refilled, so callers keep one vector across iterations.
  out.clear();
  for (std::size_t i = 0; i < observations.size(); ++i) {
    // d is advanced past the optional drop, so the four shifted drops are always d[0] to d[3].
    const double* d = drops->data() + per_observation * i;
    DropSensitivity sensitivity;
    if (with_drop) sensitivity.drop = *d++;
    sensitivity.by_velocity = (d[0] - d[1]) / (2.0 * hv);
    sensitivity.by_bc = (d[2] - d[3]) / (2.0 * hb);
    out.push_back(sensitivity);
  }
  return {};
}

base::Result<TruingIdentifiability, TruingError> truing_identifiability(
    PredictionBatch& batch, std::span<const TruingObservation> observations, double velocity,
    double bc) {
  std::vector<DropSensitivity> sensitivities;
  sensitivities.reserve(observations.size());
  if (auto made = drop_sensitivities(batch, observations, velocity, bc, false, sensitivities); !made)
    return base::Err(std::move(made).error());
  double velocity_squared = 0.0;
  double bc_squared = 0.0;
  double cross = 0.0;
  for (const DropSensitivity& s : sensitivities) {
    velocity_squared += s.by_velocity * s.by_velocity;
    bc_squared += s.by_bc * s.by_bc;
    cross += s.by_velocity * s.by_bc;
  }
  const double velocity_norm = std::sqrt(velocity_squared);
  const double bc_norm = std::sqrt(bc_squared);
  TruingIdentifiability id;
  // Compares the effect of the same relative change in each parameter: v = 2800 with norm 0.01
  // gives 28, BC 0.5 with norm 20 gives 10, a ratio of about 0.36.
  id.bc_sensitivity_ratio =
      velocity * velocity_norm > 0.0 ? bc * bc_norm / (velocity * velocity_norm) : 0.0;
  id.condition_number = std::numeric_limits<double>::infinity();
  if (velocity_norm > 0.0 && bc_norm > 0.0) {
    // The condition number of the 2×2 Gram matrix of the normalized sensitivity columns is
    // (1+|cos|)/(1−|cos|), so a cosine of 0.9 gives 19. A cosine pushed past ±1 by rounding counts
    // as parallel, and a zero norm leaves the number infinite.
    const double cosine = cross / (velocity_norm * bc_norm);
    const double a = cosine > 1.0 || cosine < -1.0 ? 1.0 : std::fabs(cosine);
    if (1.0 - a > kParallelCosineLimit) id.condition_number = (1.0 + a) / (1.0 - a);
  }
  return id;
}

base::Result<JointTruingFit, TruingError> fit_truing_joint(PredictionBatch& batch,
                                                     std::span<const TruingObservation> observations,
                                                     double start_velocity, double start_bc) {
  // The start is clamped into the fit's bounds, and every later point is clamped the same way.
  double velocity = std::clamp(start_velocity, kMinVelocityFps, kMaxVelocityFps);
  double bc = std::clamp(start_bc, kFitMinBc, kFitMaxBc);
  auto start_sum = squared_residuals(batch, observations, velocity, bc);
  if (!start_sum) return base::Err(std::move(start_sum).error());
  double sum = *start_sum;
  double damping = kStartDamping;
  std::vector<DropSensitivity> sensitivities;
  sensitivities.reserve(observations.size());
  for (std::uint64_t iteration = 1;; ++iteration) {
    if (auto made = drop_sensitivities(batch, observations, velocity, bc, true, sensitivities);
        !made)
      return base::Err(std::move(made).error());
    // Normal equations of the linearised problem: A = JᵀJ (a11, a12, a22) and g = Jᵀr, with r the
    // predicted minus observed drop.
    double a11 = 0.0, a22 = 0.0, a12 = 0.0, g1 = 0.0, g2 = 0.0;
    for (std::size_t i = 0; i < observations.size(); ++i) {
      const DropSensitivity& s = sensitivities[i];
      const double residual = s.drop - observations[i].drop;
      a11 += s.by_velocity * s.by_velocity;
      a22 += s.by_bc * s.by_bc;
      a12 += s.by_velocity * s.by_bc;
      g1 += s.by_velocity * residual;
      g2 += s.by_bc * residual;
    }
    const double scale1 = std::fmax(a11, kMinDiagonalScale);
    const double scale2 = std::fmax(a22, kMinDiagonalScale);

    // Damped attempts until one lowers the sum of squares.
    double next_velocity = velocity;
    double next_bc = bc;
    double next_sum = sum;
    bool improved = false;
    for (int attempt = 1; attempt <= kMaxDampingAttempts; ++attempt) {
      // Marquardt damping scaled by each diagonal; the 2×2 system is then solved by Cramer's rule
      // and the step subtracted.
      const double d11 = a11 + damping * scale1;
      const double d22 = a22 + damping * scale2;
      const double determinant = d11 * d22 - a12 * a12;
      // A near-singular system raises damping tenfold and uses up an attempt without evaluating a
      // candidate.
      if (std::fabs(determinant) < kSingularDeterminant) {
        damping *= kSingularDampingFactor;
        continue;
      }
      const double velocity_change = (d22 * g1 - a12 * g2) / determinant;
      const double bc_change = (d11 * g2 - a12 * g1) / determinant;
      next_velocity = std::clamp(velocity - velocity_change, kMinVelocityFps, kMaxVelocityFps);
      next_bc = std::clamp(bc - bc_change, kFitMinBc, kFitMaxBc);
      // Each attempt costs a full residual evaluation at the candidate; only a strictly lower sum
      // is accepted.
      auto candidate_sum = squared_residuals(batch, observations, next_velocity, next_bc);
      if (!candidate_sum) return base::Err(std::move(candidate_sum).error());
      next_sum = *candidate_sum;
      if (next_sum < sum) {
        improved = true;
        break;
      }
      damping *= kRejectedDampingFactor;
      // Damping is carried across iterations; once it passes kMaxDamping the fit stops at the
      // current point and reports it as converged.
      if (damping > kMaxDamping) return JointTruingFit{velocity, bc, iteration, true};
    }
    // No attempt lowered the sum, so the current point is returned, also marked converged.
    if (!improved) return JointTruingFit{velocity, bc, iteration, true};

    // Relative size of the step: 2800 → 2800.7 ft/s adds 0.00025 and BC 0.5 → 0.5005 adds 0.001, a
    // total of 0.00125, well above the converged limit.
    const double change =
        std::fabs(next_velocity - velocity) / std::fmax(velocity, kChangeVelocityFloorFps) +
        std::fabs(next_bc - bc) / std::fmax(bc, kChangeBcFloor);
    if (change < kConvergedChange) return JointTruingFit{next_velocity, next_bc, iteration, true};
    damping = std::fmax(damping / 2.0, kMinDamping);
    sum = next_sum;
    velocity = next_velocity;
    bc = next_bc;
    // Only reaching the iteration cap returns converged = false.
    if (iteration == kMaxFitIterations) return JointTruingFit{velocity, bc, kMaxFitIterations, false};
  }
}

// Square root of the mean squared residual at (velocity, BC).
base::Result<double, TruingError> rms_at(PredictionBatch& batch,
                                   std::span<const TruingObservation> observations,
                                   double velocity, double bc) {
  auto sum = squared_residuals(batch, observations, velocity, bc);
  if (!sum) return base::Err(std::move(sum).error());
  // Mean over the observation count, in the context's drop unit.
  return std::sqrt(*sum / static_cast<double>(observations.size()));
}

// Enough slots for the widest step: five predictions per observation.
constexpr std::size_t kWidestStep = 5;

}  // namespace

TruingContext::TruingContext(const TruingShot& shot, base::DropUnit drop_unit)
    : model_(shot), drop_unit_(drop_unit) {}

base::Result<double, TruingError> TruingContext::predicted_drop(double muzzle_velocity_fps, double bc,
                                                          double range_yd) const {
  auto drop = model_.drop_at(muzzle_velocity_fps, bc, range_yd, /*interpolate=*/true);
  if (!drop) return base::Err(std::move(drop).error());
  return in_drop_unit(*drop);
}

// Angular units are drop over distance scaled per radian: 0.5 m at 500 m is 0.001 rad before
// scaling. Inches, and any other value, fall through to the linear conversion.
double TruingContext::in_drop_unit(const DropAtRange& drop) const {
  switch (drop_unit_) {
    case base::DropUnit::Mil:
      return drop.drop_m / drop.distance_m * base::kMilPerRadian;
    case base::DropUnit::Moa:
      return drop.drop_m / drop.distance_m * kFitMoaPerRadian;
    case base::DropUnit::Inches:
      break;
  }
  return drop.drop_m / base::kMetresPerInch;
}

std::string_view drop_unit_label(base::DropUnit unit) {
  switch (unit) {
    case base::DropUnit::Mil:
      return "mil";
    case base::DropUnit::Moa:
      return "moa";
    case base::DropUnit::Inches:
      return "in";
  }
  // Any value outside the three cases is labelled mil.
  return "mil";
}

std::optional<std::string> observation_range_fault(double range_yd) {
  // Written as a positive-and-finite test so NaN, zero and negative ranges all get the message.
  if (range_yd > 0.0 && std::isfinite(range_yd)) return std::nullopt;
  return "observation range must be a positive finite distance (got " + base::format_number(range_yd) +
         ")";
}

base::Result<std::vector<TruingObservation>, std::string> read_truing_observations(
    std::span<const std::string> observed_texts, double measured_drop, double range_yd,
    bool imperial) {
  const base::CommandUnits units(imperial ? base::UnitSystem::Imperial : base::UnitSystem::Metric);
  std::vector<TruingObservation> observations;
  observations.reserve(observed_texts.size() + 1);
  // The primary measurement goes first with its range as given; only the --observed ranges are
  // converted from command units, and every drop stays in the unit given.
  observations.push_back({range_yd, measured_drop});
  for (const std::string& text : observed_texts) {
    const std::size_t colon = text.find(':');
    // Exactly one colon: '600:5.1' is accepted, while '600' and '600:5:1' are rejected.
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
      return base::Err("invalid --observed '" + text + "': expected RANGE:DROP (e.g. 600:5.1)");
    }
    const std::string_view range_text = std::string_view(text).substr(0, colon);
    const std::string_view drop_text = std::string_view(text).substr(colon + 1);
    const std::optional<double> range = base::read_decimal(base::trim_white_space(range_text));
    if (!range) {
      return base::Err("invalid --observed range '" + std::string(range_text) + "' in '" + text + "'");
    }
    const std::optional<double> drop = base::read_decimal(base::trim_white_space(drop_text));
    if (!drop) {
      return base::Err("invalid --observed drop '" + std::string(drop_text) + "' in '" + text + "'");
    }
    if (!std::isfinite(*range) || !std::isfinite(*drop)) {
      return base::Err("invalid --observed '" + text + "': values must be finite");
    }
    observations.push_back({units.distance_yd(*range), *drop});
  }

  // Validation covers the primary observation too, after all of them are parsed.
  for (const TruingObservation& o : observations) {
    if (auto fault = observation_range_fault(o.range_yd)) return base::Err(std::move(*fault));
    if (o.drop == 0.0 || !std::isfinite(o.drop)) {
      return base::Err(std::string(
          "observation drop must be non-zero (a zero drop carries no truing information)"));
    }
  }
  for (std::size_t i = 0; i < observations.size(); ++i) {
    for (std::size_t j = i + 1; j < observations.size(); ++j) {
      // Pairwise check over all observations, the primary included; ranges closer than
      // kDuplicateRangeYd count as the same.
      if (std::fabs(observations[i].range_yd - observations[j].range_yd) < kDuplicateRangeYd) {
        return base::Err("duplicate observation range (" + base::format_fixed(observations[i].range_yd, 3) +
                   " yd internal): each observation must be at a distinct range");
      }
    }
  }
  return observations;
}

std::string truing_quality_line(TruingMode mode, base::DropUnit drop_unit, bool converged, double rms,
                                double condition_number) {
  struct Grade {
    double below;
    std::string_view word;
  };
  // Grades by RMS in the drop unit at the first threshold it is below: 0.03 is excellent, 0.2 fair
  // and 0.5 poor; a NaN RMS is below none and is poor.
  static constexpr Grade kGrades[] = {{0.05, "excellent"}, {0.15, "good"}, {0.4, "fair"}};
  std::string_view grade = "poor (observations may be inconsistent)";
  for (const Grade& g : kGrades) {
    if (rms < g.below) {
      grade = g.word;
      break;
    }
  }
  const std::string residual = "RMS residual " + base::format_fixed(rms, 3) + " " +
                               std::string(drop_unit_label(drop_unit));
  // The MV-only line omits conditioning and convergence.
  if (mode == TruingMode::MvOnly) {
    return "MV-only fit, " + std::string(grade) + ": " + residual + " (BC held fixed)";
  }
  std::string line = "Joint MV+BC fit, " + std::string(grade) + ": " + residual + ", conditioning " +
                     (std::isfinite(condition_number) ? base::format_fixed(condition_number, 0) : "inf");
  if (!converged) line += " (did not fully converge)";
  return line;
}

base::Result<MultiTruingReport, TruingError> fit_multi_observation_truing(
    const TruingContext& context, std::vector<TruingObservation> observations, double input_bc) {
  // Sized for the widest step, five queries per observation; the same batch serves every stage
  // below.
  PredictionBatch batch(context, kWidestStep * observations.size());
  auto velocity_only = fit_velocity_only(batch, observations, input_bc);
  if (!velocity_only) return base::Err(std::move(velocity_only).error());
  auto rms_velocity_only = rms_at(batch, observations, velocity_only->muzzle_velocity_fps, input_bc);
  if (!rms_velocity_only) return base::Err(std::move(rms_velocity_only).error());
  auto id = truing_identifiability(batch, observations, velocity_only->muzzle_velocity_fps, input_bc);
  if (!id) return base::Err(std::move(id).error());

  MultiTruingReport report;
  report.input_bc = input_bc;
  report.bc_sensitivity_ratio = id->bc_sensitivity_ratio;
  report.condition_number = id->condition_number;
  // The report starts as the MV-only result and is marked converged even when the velocity-only
  // fit stopped at its iteration cap.
  report.mode = TruingMode::MvOnly;
  report.fitted_muzzle_velocity = velocity_only->muzzle_velocity_fps;
  report.fitted_bc = input_bc;
  report.iterations = velocity_only->iterations;
  report.converged = true;

  // All three must hold; a NaN ratio or condition number fails them.
  const bool separable = id->bc_sensitivity_ratio >= kMinSensitivityRatio &&
                         id->condition_number <= kMaxConditionNumber &&
                         std::isfinite(id->condition_number);
  if (!separable) {
    report.bc_hold_reason = held_reason_for(*id, input_bc);
  } else {
    auto joint = fit_truing_joint(batch, observations, velocity_only->muzzle_velocity_fps, input_bc);
    if (!joint) return base::Err(std::move(joint).error());
    auto rms_joint = rms_at(batch, observations, joint->muzzle_velocity_fps, joint->bc);
    if (!rms_joint) return base::Err(std::move(rms_joint).error());
    // The joint result is kept only with BC strictly inside the accepted band and an RMS no worse
    // than the MV-only one within kRmsTolerance; the negated test also rejects a NaN RMS.
    if (joint->bc <= kAcceptedBcLow || joint->bc >= kAcceptedBcHigh) {
      report.bc_hold_reason = "joint fit drove BC to a bound (" + base::format_fixed(joint->bc, 3) +
                              "); BC held at input " + base::format_fixed(input_bc, 3);
    } else if (!(*rms_joint <= *rms_velocity_only + kRmsTolerance)) {
      report.bc_hold_reason =
          "joint fit did not improve on the MV-only solution; BC held at input " +
          base::format_fixed(input_bc, 3);
    } else {
      report.mode = TruingMode::JointMvBc;
      report.fitted_muzzle_velocity = joint->muzzle_velocity_fps;
      report.fitted_bc = joint->bc;
      report.iterations = joint->iterations;
      report.converged = joint->converged;
    }
  }

  // Residuals at the final point.
  batch.clear();
  for (const TruingObservation& o : observations)
    batch.add(report.fitted_muzzle_velocity, report.fitted_bc, o.range_yd);
  auto drops = batch.run();
  if (!drops) return base::Err(std::move(drops).error());
  double squared = 0.0;
  for (std::size_t i = 0; i < observations.size(); ++i) {
    const double residual = (*drops)[i] - observations[i].drop;
    report.predicted_drops.push_back((*drops)[i]);
    report.residuals.push_back(residual);
    squared += residual * residual;
  }
  report.rms_residual = std::sqrt(squared / static_cast<double>(observations.size()));
  report.quality_line = truing_quality_line(report.mode, context.drop_unit(), report.converged,
                                            report.rms_residual, report.condition_number);
  // observations is moved into the report last, after every use above.
  report.observations = std::move(observations);
  return report;
}
}  // namespace orvane::analysis
