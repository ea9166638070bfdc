// The stability factor the spin drift is computed from: Miller's rule at the
// muzzle velocity with its velocity and atmosphere corrections.
#pragma once

namespace orvane::engine {
struct BallisticInputs;
}

namespace orvane::engine::spin_drift {

// Velocity- and atmosphere-corrected Miller stability factor of a record at
// station temperature (°C) and pressure (hPa); 0 when it cannot be computed.
double effective_sg_from_inputs(const engine::BallisticInputs& inputs, double temperature_c,
                                double pressure_hpa);

}  // namespace orvane::engine::spin_drift
