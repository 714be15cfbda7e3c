/*
 * Pins the text form of durations with a table: 250 ms stays in milliseconds, 1500 ms becomes
 * seconds with three decimals, and 61'005 ms splits into one minute and 1.005 s, printed as
 * 1m1.005s.
 */
#include "mirelo/mirelospinner/duration.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using mirelo::mirelospinner::getPrettyFormatedDuration;

TEST(PrettyDuration, MatchesTheConsoleTable) {
  const std::vector<std::pair<std::chrono::milliseconds, std::string>> table = {
      {0ms, "0s"},
      {250ms, "250ms"},
      {1000ms, "1.000s"},
      {59'999ms, "59.999s"},
      {60'000ms, "1m0s"},
      {60'250ms, "1m0.25s"},
      {61'005ms, "1m1.005s"},
      {125'300ms, "2m5.300s"},
      {3'600'000ms, "1h0m0s"},
      {3'661'200ms, "61m1.200s"},
      {1500ms, "1.500s"},
  };
  for (const auto& [duration, text] : table) {
    EXPECT_EQ(getPrettyFormatedDuration(duration), text) << duration.count() << " ms";
  }
}

}  // namespace
