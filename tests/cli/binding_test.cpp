#include <gtest/gtest.h>

#include "cli/command_handlers.h"
#include "cli/program.h"

namespace orvane::cli {
namespace {

TEST(Dispatch, CommandWithoutHandlerStopsWithStatusOneAndSaysSo) {
  Cli cli{UnitSystem::Imperial, Trajectory{}};
  ::testing::internal::CaptureStderr();
  CommandOutcome outcome = dispatch(std::move(cli));
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(*outcome, 1);
  EXPECT_EQ(err, "Error: the 'trajectory' command is not available yet in this build\n");
}

TEST(ProgramErrorForm, MessageIsQuotedAndEscaped) {
  ProgramError error("bad \"value\"\n");
  EXPECT_EQ(error.debug_form(), "\"bad \\\"value\\\"\\n\"");
  EXPECT_EQ(ProgramError::with_debug_form("OrvaneError { message: \"x\" }").debug_form(),
            "OrvaneError { message: \"x\" }");
}

}  // namespace
}  // namespace orvane::cli
