#include "mirelo/platform/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

using mirelo::platform::StopSignal;
using mirelo::platform::StopSignals;
using namespace std::chrono_literals;

TEST(StopSignals, AreTakenByWaitWhileHeld) {
  const StopSignals signals;
  for (const auto& [number, expected] :
       {std::pair{SIGINT, StopSignal::Interrupt}, std::pair{SIGTERM, StopSignal::Terminate},
        std::pair{SIGHUP, StopSignal::HangUp}}) {
    ::raise(number);
    EXPECT_EQ(signals.Wait(1h), expected) << number;
  }
  EXPECT_EQ(signals.Wait(0ms), std::nullopt);
}

TEST(StopSignalsDeathTest, EndBySignalEndsTheProgramByThatSignal) {
  for (const auto& [number, signal] :
       {std::pair{SIGTERM, StopSignal::Terminate}, std::pair{SIGHUP, StopSignal::HangUp}}) {
    EXPECT_EXIT(
        {
          const StopSignals taken;
          mirelo::platform::EndBySignal(signal);
        },
        ::testing::KilledBySignal(number), "");
  }
}

}  // namespace
