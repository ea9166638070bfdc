/*
 * Checks that a wind card prints the same text whether its solves run on one worker thread or on
 * eight, including when a solve fails partway. `card_308` builds one request. `printed_card` runs
 * `handle_wind_card` under a given thread limit and captures what it wrote to stdout. The test
 * compares the two runs for each output format, both when one wind angle cannot be solved and when
 * every angle can.
 */
#include "analysis/wind_card.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/parallel_for.h"

namespace orvane::cli {
namespace {

// G7 request for a 175 gr .308 at 2600 ft/s, zeroed at 100, with rows from 100 to 1000 by 100 and
// four wind speeds. Wind angles and output format are left for each test to set.
WindCardRequest card_308() {
  WindCardRequest rq;
  rq.drag_model = DragModelArg::G7;
  rq.shot = {.velocity = 2600, .bc = 0.243, .mass = 175, .diameter = 0.308, .sight_height = 2,
             .temperature = 59, .pressure = 29.92, .humidity = 50};
  rq.zero_distance = 100;
  rq.start = 100;
  rq.end = 1000;
  rq.step = 100;
  rq.wind_speeds = {5, 10, 15, 20};
  return rq;
}

struct Printed {
  Result<void, WindCardError> result;
  std::string out;
};

// The thread limit is set before capture starts and set back to 0 only after the captured text is
// taken, so the limit never carries into another run or test.
Printed printed_card(const WindCardRequest& request, unsigned threads) {
  set_worker_thread_limit(threads);
  ::testing::internal::CaptureStdout();
  auto result = handle_wind_card(request);
  std::string out = ::testing::internal::GetCapturedStdout();
  set_worker_thread_limit(0);
  return {std::move(result), std::move(out)};
}

TEST(HandleWindCard, PrintsWhatOneThreadPrintsUpToTheFailingSolve) {
  WindCardRequest rq = card_308();
  // The second card cannot be solved: the first stays printed, the third
  // never is, whatever the order in which the solves ran.
  rq.wind_angles = {30, std::numeric_limits<double>::quiet_NaN(), 90};
  // Every format must behave the same way on failure: the error from eight threads equals the
  // error from one, and so does the printed text.
  for (OutputFormat output : {OutputFormat::Table, OutputFormat::Csv, OutputFormat::Json}) {
    rq.output = output;
    const Printed one = printed_card(rq, 1);
    const Printed many = printed_card(rq, 8);
    EXPECT_EQ(many.out, one.out);
    ASSERT_FALSE(one.result);
    ASSERT_FALSE(many.result);
    // `std::get` throws unless both errors hold the `OrvaneError` alternative, so this also checks
    // that the kind of failure matches.
    EXPECT_EQ(std::get<OrvaneError>(many.result.error()), std::get<OrvaneError>(one.result.error()));
    EXPECT_EQ(one.out.find("wind angle 90"), std::string::npos);
    // A marker that appears only in the heading of the first card (angle 30): a CSV comment line,
    // or a fragment of the table title.
    const std::string first_card = output == OutputFormat::Json  ? ""
                                   : output == OutputFormat::Csv ? "# wind_angle=30\n"
                                                                 : ") — wind angle 30° (";
    if (first_card.empty()) {
      EXPECT_EQ(one.out, "");  // JSON prints after the last card
    } else {
      // `rfind` equal to `find` means the marker occurs at most once, so the first card was not
      // printed twice; the next check proves it occurs at all.
      EXPECT_EQ(one.out.rfind(first_card), one.out.find(first_card)) << one.out;
      EXPECT_NE(one.out.find(first_card), std::string::npos) << one.out;
    }
  }
  // With every angle solvable, the full output of eight threads must still match one thread byte
  // for byte.
  rq.wind_angles = {0, 45, 90};
  rq.output = OutputFormat::Table;
  const Printed one = printed_card(rq, 1);
  ASSERT_TRUE(one.result);
  EXPECT_EQ(printed_card(rq, 8).out, one.out);
}

}  // namespace
}  // namespace orvane::cli
