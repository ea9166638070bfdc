// The wind cards as the `wind-card` command prints them, from solves run on
// one thread and on many.
#include "commands/wind_card.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/parallel_for.h"

namespace orvane::commands {
namespace {

analysis::WindCardRequest card_308() {
  analysis::WindCardRequest rq;
  rq.drag_model = base::DragModelArg::G7;
  rq.shot = {.velocity = 2600, .bc = 0.243, .mass = 175, .diameter = 0.308, .sight_height = 2,
             .temperature = 59, .pressure = 29.92, .humidity = 50};
  rq.zero_distance = 100;
  rq.end = 1000;
  rq.step = 100;
  rq.wind_speeds = {5, 10, 15, 20};
  return rq;
}

const std::vector<double> kRanges = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};

// The cards solved with the given worker thread count, and what the command
// prints of them.
struct Printed {
  analysis::WindCards cards;
  std::string out;
};

Printed printed_card(const analysis::WindCardRequest& request, base::OutputFormat output, unsigned threads) {
  base::set_worker_thread_limit(threads);
  auto cards = analysis::solve_wind_cards(request, kRanges);
  base::set_worker_thread_limit(0);
  EXPECT_TRUE(cards);
  std::string out = wind_card_report(request, *cards, false, output);
  return {std::move(cards).value(), std::move(out)};
}

TEST(WindCardReport, PrintsWhatOneThreadPrintsUpToTheFailingSolve) {
  analysis::WindCardRequest rq = card_308();
  // The second card cannot be solved: the first stays printed, the third
  // never is, whatever the order in which the solves ran.
  rq.wind_angles = {30, std::numeric_limits<double>::quiet_NaN(), 90};
  for (base::OutputFormat output : {base::OutputFormat::Table, base::OutputFormat::Csv, base::OutputFormat::Json}) {
    const Printed one = printed_card(rq, output, 1);
    const Printed many = printed_card(rq, output, 8);
    EXPECT_EQ(many.out, one.out);
    ASSERT_TRUE(one.cards.failure);
    ASSERT_TRUE(many.cards.failure);
    EXPECT_EQ(*many.cards.failure, *one.cards.failure);
    EXPECT_EQ(one.out.find("wind angle 90"), std::string::npos);
    const std::string first_card = output == base::OutputFormat::Json  ? ""
                                   : output == base::OutputFormat::Csv ? "# wind_angle=30\n"
                                                                 : ") — wind angle 30° (";
    if (first_card.empty()) {
      EXPECT_EQ(one.out, "");  // JSON prints after the last card
    } else {
      EXPECT_EQ(one.out.rfind(first_card), one.out.find(first_card)) << one.out;
      EXPECT_NE(one.out.find(first_card), std::string::npos) << one.out;
    }
  }
  rq.wind_angles = {0, 45, 90};
  const Printed one = printed_card(rq, base::OutputFormat::Table, 1);
  EXPECT_FALSE(one.cards.failure);
  EXPECT_EQ(printed_card(rq, base::OutputFormat::Table, 8).out, one.out);
}

}  // namespace
}  // namespace orvane::commands
