// The three integration steps of the solve loop.
//
// The state is the projectile's position and velocity; its derivative is
// (velocity, acceleration(position, velocity)), the acceleration coming from
// the force model through the callable `accel`. The force model does not
// depend on time, so no step passes t to it.
//
//   semi-implicit Euler   one force evaluation, fixed step
//   classic RK4           four evaluations, fixed step
//   Dormand-Prince 5(4)   seven stages per attempt, adaptive step in
//                         [1e-6, 0.01] s, accepted when the scaled error is
//                         at most 1e-6 or the step is already the smallest
//
// Header-only templates so that the force-model call inlines into the loop.
#pragma once

#include <cmath>
#include <cstddef>

#include "base/float_bounds.h"
#include "engine/vector3.h"

namespace orvane::engine::integrators {

struct FlightState {
  Vector3 position;  // m
  Vector3 velocity;  // m/s
};

// The derivative of a FlightState.
struct StateRate {
  Vector3 velocity;      // dposition/dt
  Vector3 acceleration;  // dvelocity/dt
};

template <class Accel>
StateRate rate_of(const FlightState& s, Accel& accel) {
  return {s.velocity, accel(s.position, s.velocity)};
}

inline FlightState advanced(const FlightState& s, const StateRate& k, double h) {
  return {s.position + h * k.velocity, s.velocity + h * k.acceleration};
}

// Semi-implicit Euler: the velocity first, then the position with the new
// velocity.
template <class Accel>
FlightState euler_step(const FlightState& s, double h, Accel& accel) {
  const Vector3 a = accel(s.position, s.velocity);
  FlightState next;
  next.velocity = s.velocity + h * a;
  next.position = s.position + h * next.velocity;
  return next;
}

// Classic fourth-order Runge-Kutta.
template <class Accel>
FlightState rk4_step(const FlightState& s, double h, Accel& accel) {
  const double half = 0.5 * h;
  const StateRate k1 = rate_of(s, accel);
  const StateRate k2 = rate_of(advanced(s, k1, half), accel);
  const StateRate k3 = rate_of(advanced(s, k2, half), accel);
  const StateRate k4 = rate_of(advanced(s, k3, h), accel);
  const double sixth = h / 6.0;
  return {s.position + sixth * (k1.velocity + 2.0 * k2.velocity + 2.0 * k3.velocity + k4.velocity),
          s.velocity + sixth * (k1.acceleration + 2.0 * k2.acceleration +
                                2.0 * k3.acceleration + k4.acceleration)};
}

// ---- Dormand-Prince 5(4) ----

inline constexpr double kDpInitialStepS = 0.001;
inline constexpr double kDpMinStepS = 1e-6;
inline constexpr double kDpMaxStepS = 0.01;
inline constexpr double kDpTolerance = 1e-6;

// One attempt: the fifth-order solution, the scaled RMS difference to the
// embedded fourth-order solution, and the rate at the fifth-order solution
// (the seventh stage).
struct DormandPrinceAttempt {
  FlightState fifth_order;
  double error = 0.0;
  StateRate rate_at_fifth_order;
};

namespace detail {

inline double scaled_difference(double start, double fifth, double fourth) {
  // A start value that is not a number gives way to |fifth|.
  return (fifth - fourth) / (base::larger_of(std::fabs(start), std::fabs(fifth)) + 1.0);
}

}  // namespace detail

// `k1` is the rate at `s`. The seventh stage is the rate at the accepted
// solution, so the caller hands it to the next step as its `k1` instead of
// evaluating the force model there again (the force model is a pure function
// of the state, so the numbers are the same), and a rejected attempt reuses
// the same `k1`: six evaluations per attempt instead of seven.
template <class Accel>
DormandPrinceAttempt dormand_prince_attempt(const FlightState& s, const StateRate& k1, double h,
                                            Accel& accel) {
  // Stage rows of the Butcher tableau, written out so that the compiler
  // sees plain vector sums.
  auto stage = [&](const Vector3& dp, const Vector3& dv) {
    return rate_of(FlightState{s.position + h * dp, s.velocity + h * dv}, accel);
  };
  constexpr double a21 = 1.0 / 5.0;
  constexpr double a31 = 3.0 / 40.0, a32 = 9.0 / 40.0;
  constexpr double a41 = 44.0 / 45.0, a42 = -56.0 / 15.0, a43 = 32.0 / 9.0;
  constexpr double a51 = 19372.0 / 6561.0, a52 = -25360.0 / 2187.0, a53 = 64448.0 / 6561.0,
                   a54 = -212.0 / 729.0;
  constexpr double a61 = 9017.0 / 3168.0, a62 = -355.0 / 33.0, a63 = 46732.0 / 5247.0,
                   a64 = 49.0 / 176.0, a65 = -5103.0 / 18656.0;
  // Fifth-order weights (b2 = 0).
  constexpr double b1 = 35.0 / 384.0, b3 = 500.0 / 1113.0, b4 = 125.0 / 192.0,
                   b5 = -2187.0 / 6784.0, b6 = 11.0 / 84.0;
  // Embedded fourth-order weights (d2 = 0).
  constexpr double d1 = 5179.0 / 57600.0, d3 = 7571.0 / 16695.0, d4 = 393.0 / 640.0,
                   d5 = -92097.0 / 339200.0, d6 = 187.0 / 2100.0, d7 = 1.0 / 40.0;

  const StateRate k2 = stage(a21 * k1.velocity, a21 * k1.acceleration);
  const StateRate k3 = stage(a31 * k1.velocity + a32 * k2.velocity,
                             a31 * k1.acceleration + a32 * k2.acceleration);
  const StateRate k4 =
      stage(a41 * k1.velocity + a42 * k2.velocity + a43 * k3.velocity,
            a41 * k1.acceleration + a42 * k2.acceleration + a43 * k3.acceleration);
  const StateRate k5 = stage(
      a51 * k1.velocity + a52 * k2.velocity + a53 * k3.velocity + a54 * k4.velocity,
      a51 * k1.acceleration + a52 * k2.acceleration + a53 * k3.acceleration +
          a54 * k4.acceleration);
  const StateRate k6 = stage(a61 * k1.velocity + a62 * k2.velocity + a63 * k3.velocity +
                                 a64 * k4.velocity + a65 * k5.velocity,
                             a61 * k1.acceleration + a62 * k2.acceleration +
                                 a63 * k3.acceleration + a64 * k4.acceleration +
                                 a65 * k5.acceleration);
  const FlightState y5{s.position + h * (b1 * k1.velocity + b3 * k3.velocity + b4 * k4.velocity +
                                         b5 * k5.velocity + b6 * k6.velocity),
                       s.velocity + h * (b1 * k1.acceleration + b3 * k3.acceleration +
                                         b4 * k4.acceleration + b5 * k5.acceleration +
                                         b6 * k6.acceleration)};
  const StateRate k7 = rate_of(y5, accel);
  const FlightState y4{
      s.position + h * (d1 * k1.velocity + d3 * k3.velocity + d4 * k4.velocity +
                        d5 * k5.velocity + d6 * k6.velocity + d7 * k7.velocity),
      s.velocity + h * (d1 * k1.acceleration + d3 * k3.acceleration + d4 * k4.acceleration +
                        d5 * k5.acceleration + d6 * k6.acceleration + d7 * k7.acceleration)};

  const double e[6] = {
      detail::scaled_difference(s.position.x, y5.position.x, y4.position.x),
      detail::scaled_difference(s.position.y, y5.position.y, y4.position.y),
      detail::scaled_difference(s.position.z, y5.position.z, y4.position.z),
      detail::scaled_difference(s.velocity.x, y5.velocity.x, y4.velocity.x),
      detail::scaled_difference(s.velocity.y, y5.velocity.y, y4.velocity.y),
      detail::scaled_difference(s.velocity.z, y5.velocity.z, y4.velocity.z),
  };
  double sum = 0.0;
  for (double ei : e) sum += ei * ei;
  return {y5, std::sqrt(sum / 6.0), k7};
}

// The step to try next after an attempt of size h with this error.
inline double dormand_prince_next_step(double error, double h) {
  const double r = kDpTolerance / error;
  const double factor = error < kDpTolerance ? std::fmin(std::pow(r, 0.2), 2.0)
                                             : std::fmax(std::pow(r, 0.25), 0.1);
  const double proposed = factor * h;
  if (!std::isfinite(proposed)) return kDpMinStepS;
  return std::fmin(std::fmax(0.9 * proposed, kDpMinStepS), kDpMaxStepS);
}

// An attempt is kept when its error is within tolerance or its step cannot
// shrink further (an error that is not a number rejects unless so).
inline bool dormand_prince_accepts(double error, double h) {
  return h <= kDpMinStepS || error <= kDpTolerance;
}

}  // namespace orvane::engine::integrators
