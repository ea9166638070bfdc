/*
 * Writes the two-line refusal of PDF output, naming what, to the given stream.
 */
#include "base/pdf_refusal.h"

namespace orvane::cli {

void refuse_pdf_output(std::ostream& err, std::string_view what) {
  err << "Error: PDF output is not supported for " << what << '\n'
      << "Hint: Use --output json, --output csv, or --output table instead.\n";
}

}  // namespace orvane::cli
