// The three integration steps of the solve loop.
//
// The state is the projectile's position and velocity; its derivative is
// (velocity, acceleration(position, velocity)), the acceleration coming from
// the force model through the callable `accel`. The force model does not
// depend on time, so no step passes t to it.
//
//   semi-implicit Euler   one force evaluation, fixed step
//   classic RK4           four evaluations, fixed step
//   Dormand-Prince 5(4)   seven evaluations per attempt, adaptive step in
//                         [1e-6, 0.01] s, accepted when the scaled error is
//                         at most 1e-6 or the step is already the smallest
//
// Header-only templates so that the force-model call inlines into the loop.
#pragma once

#include <cmath>
#include <cstddef>

#include "engine/vector3.h"

namespace orvane::integrators {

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

// One attempt: the fifth-order solution and the scaled RMS difference to the
// embedded fourth-order solution.
struct DormandPrinceAttempt {
  FlightState fifth_order;
  double error = 0.0;
};

namespace detail {

// Σ w_i·k_i over the stages given (w_i = 0 stages are simply left out).
template <std::size_t N>
StateRate combine(const StateRate* const (&k)[N], const double (&w)[N]) {
  StateRate sum;
  for (std::size_t i = 0; i < N; ++i) {
    sum.velocity += w[i] * k[i]->velocity;
    sum.acceleration += w[i] * k[i]->acceleration;
  }
  return sum;
}

inline double scaled_difference(double start, double fifth, double fourth) {
  // std::fmax: a start value that is not a number gives way to |fifth|.
  return (fifth - fourth) / (std::fmax(std::fabs(start), std::fabs(fifth)) + 1.0);
}

}  // namespace detail

template <class Accel>
DormandPrinceAttempt dormand_prince_attempt(const FlightState& s, double h, Accel& accel) {
  using detail::combine;
  const StateRate k1 = rate_of(s, accel);
  const StateRate k2 = rate_of(advanced(s, k1, h / 5.0), accel);
  const StateRate k3 = rate_of(
      advanced(s, combine<2>({&k1, &k2}, {3.0 / 40.0, 9.0 / 40.0}), h), accel);
  const StateRate k4 = rate_of(
      advanced(s, combine<3>({&k1, &k2, &k3}, {44.0 / 45.0, -56.0 / 15.0, 32.0 / 9.0}), h),
      accel);
  const StateRate k5 = rate_of(
      advanced(s,
               combine<4>({&k1, &k2, &k3, &k4},
                          {19372.0 / 6561.0, -25360.0 / 2187.0, 64448.0 / 6561.0, -212.0 / 729.0}),
               h),
      accel);
  const StateRate k6 = rate_of(
      advanced(s,
               combine<5>({&k1, &k2, &k3, &k4, &k5},
                          {9017.0 / 3168.0, -355.0 / 33.0, 46732.0 / 5247.0, 49.0 / 176.0,
                           -5103.0 / 18656.0}),
               h),
      accel);
  const FlightState y5 = advanced(
      s,
      combine<6>({&k1, &k2, &k3, &k4, &k5, &k6},
                 {35.0 / 384.0, 0.0, 500.0 / 1113.0, 125.0 / 192.0, -2187.0 / 6784.0, 11.0 / 84.0}),
      h);
  const StateRate k7 = rate_of(y5, accel);
  const FlightState y4 = advanced(
      s,
      combine<7>({&k1, &k2, &k3, &k4, &k5, &k6, &k7},
                 {5179.0 / 57600.0, 0.0, 7571.0 / 16695.0, 393.0 / 640.0, -92097.0 / 339200.0,
                  187.0 / 2100.0, 1.0 / 40.0}),
      h);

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
  return {y5, std::sqrt(sum / 6.0)};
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

}  // namespace orvane::integrators
