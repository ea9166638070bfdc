// The checks around every solve.
//
// Before integrating, the solver's inputs are checked in a fixed order and
// the first bad value is named ("bullet_mass must be finite and greater than
// zero"). After every step the state must be finite and no faster than a
// physical budget (gravity's work so far plus twice the launch speed, the
// wind and a margin). The finished result must hold only finite numbers,
// and no negative times, speeds, energies, range, mass or speed of sound.
// The solver's members validate_for_solve, validate_integration_state and
// validate_result_sanity are built from the helpers here.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/cli_api.h"
#include "engine/trajectory_result.h"
#include "engine/vector3.h"

namespace orvane::engine::solve_validation {

// "<name> must be finite" unless the value is neither infinite nor NaN.
base::Result<void, engine::OrvaneError> check_finite(double value, std::string_view name);
// "<name> must be finite and greater than zero" unless finite and > 0.
base::Result<void, engine::OrvaneError> check_positive(double value, std::string_view name);

// "{:.N e}" in the short exponent form: mantissa, 'e', exponent without a
// plus sign or leading zeros (1.234e3, 8.100e2, 5.000e-7).
std::string format_exponent(double value, int decimals);

// Largest wind speed (m/s) the solver's air can hold: the constant wind's
// |vertical| + |speed|, raised to the largest band of the wind segments when
// installed (NaN gives way to the other bound).
double wind_speed_bound_mps(const engine::TrajectorySolver& solver);

// The state check after one step, with the wind bound computed once per
// solve.
base::Result<void, engine::OrvaneError> check_integration_state(const Vector3& position,
                                                          const Vector3& velocity, double t,
                                                          double wind_bound_mps,
                                                          double muzzle_velocity_mps);

}  // namespace orvane::engine::solve_validation
