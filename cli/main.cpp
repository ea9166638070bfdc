// The orvane program: ignore SIGPIPE (a write to a closed pipe then fails as
// an error of that write), run the command line, end with its status.
#include <csignal>
#include <exception>
#include <new>

#include "cli/program.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return orvane::cli::run_program(argc, argv);
  } catch (const std::bad_alloc&) {
    return orvane::cli::report_top_level_error(orvane::commands::ProgramError("out of memory"));
  } catch (const std::exception& error) {
    return orvane::cli::report_top_level_error(orvane::commands::ProgramError(error.what()));
  }
}
