// The program's standard output and standard error as C++ streams.
//
// They write through C stdio's stdout and stderr, exactly as std::cout and
// std::cerr do when synchronised with stdio (the default): the same bytes in
// the same order as any stdio write, nothing held back in the stream itself,
// and standard output flushed before each write to standard error. Unlike
// those two, they are made on first use. Including <iostream> anywhere in the
// program builds all eight standard streams and the locale behind them before
// main, which costs a third of the time of a short run such as
// `orvane --version`; so the program's code writes through these instead and
// never includes <iostream>.
#pragma once

#include <ostream>

namespace orvane::cli {

std::ostream& standard_output();
std::ostream& standard_error();

}  // namespace orvane::cli
