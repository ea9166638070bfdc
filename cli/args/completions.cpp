/*
 * Defines generate_completions, which returns an empty string for any input.
 */
#include "cli/args/completions.h"

namespace orvane::args {

std::string generate_completions(Shell, const Command&, std::string_view) { return {}; }

}  // namespace orvane::args
