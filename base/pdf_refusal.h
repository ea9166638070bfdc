// How a command that has no PDF form answers `--output pdf`: after its
// calculation (so calculation errors come first) it writes
//
//   Error: PDF output is not supported for {what}
//   Hint: Use --output json, --output csv, or --output table instead.
//
// to the given stream and produces no result; the command still ends with
// status 0.
#pragma once

#include <ostream>
#include <string_view>

namespace orvane::cli {

// `what` carries its own full stop ("zero calculation.").
void refuse_pdf_output(std::ostream& err, std::string_view what);

}  // namespace orvane::cli
