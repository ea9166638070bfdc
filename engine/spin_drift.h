// The stability factor the spin drift is computed from: Miller's rule at the
// muzzle velocity with its velocity and atmosphere corrections.
#pragma once

namespace orvane::cli_api {
struct BallisticInputs;
}

namespace orvane::spin_drift {

// Velocity- and atmosphere-corrected Miller stability factor of a record at
// station temperature (°C) and pressure (hPa); 0 when it cannot be computed.
double effective_sg_from_inputs(const cli_api::BallisticInputs& inputs, double temperature_c,
                                double pressure_hpa);

}  // namespace orvane::spin_drift
