#include "base/std_streams.h"

#include <gtest/gtest.h>

namespace orvane::cli {
namespace {

TEST(StdStreams, ErrorIsTiedToOutputAndUnbuffered) {
  EXPECT_EQ(standard_error().tie(), &standard_output());
  EXPECT_TRUE(standard_error().flags() & std::ios_base::unitbuf);
  EXPECT_EQ(standard_output().tie(), nullptr);
}

}  // namespace
}  // namespace orvane::cli
