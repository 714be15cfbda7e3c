// Ctrl-C and overlapping runs: the program under a person's hand and under a timer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <thread>

#include "tests/cli/cli_fixture.h"

namespace mirelo::testing {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Ctrl-C in the middle of a slow batch: the batch in flight is answered, no further one goes out,
// the save is still sent for what was applied, and the report says so.
TEST_F(CliTest, CtrlCStopsBetweenBatchesSavesAndEndsWith130) {
  const auto run = StartAdd(200, SlowBatches(300ms));
  WaitForCommands(50);
  run->Signal(SIGINT);
  const MireloRun stopped = run->Wait();

  EXPECT_EQ(stopped.status, 130) << stopped.err;
  EXPECT_LT(RouteCommands(sim_.Commands()), 200U);
  EXPECT_EQ(sim_.Commands().back(), "system configuration save");
  EXPECT_EQ(sim_.SavedUserRoutes().size(), RouteCommands(sim_.Commands()));
  EXPECT_THAT(stopped.out, HasSubstr("stopped early, configuration saved"));
  EXPECT_THAT(stopped.err, HasSubstr("the operation was stopped"));
}

// A second Ctrl-C does not wait for the batch in flight.
TEST_F(CliTest, SecondCtrlCEndsAtOnce) {
  // The simulator's pause ends when the test stops it.
  const auto run = StartAdd(200, SlowBatches(std::chrono::hours(1)));
  while (RequestsTo("POST", "/rci/").empty()) std::this_thread::sleep_for(20ms);
  run->Signal(SIGINT);
  while (run->ErrorSoFar().find("Ctrl-C again") == std::string::npos) std::this_thread::sleep_for(20ms);
  run->Signal(SIGINT);
  const MireloRun stopped = run->Wait();
  EXPECT_EQ(stopped.status, 130);
  EXPECT_THAT(stopped.err, HasSubstr("stopped at once"));
}

// A service manager's stop (SIGTERM) or a lost terminal (SIGHUP) in the middle of a timer's sync
// stops it as Ctrl-C does, saves and reports; the program then ends by that very signal.
TEST_F(CliTest, TerminateAndHangUpStopLikeCtrlCThenEndByTheirSignal) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    sim_.Reset();
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    const auto run = StartAdd(300, SlowBatches(300ms), "sync");
    WaitForCommands(50);
    run->Signal(signal);
    const MireloRun stopped = run->Wait();

    EXPECT_EQ(stopped.signal, signal) << stopped.err;
    EXPECT_EQ(sim_.Commands().back(), "system configuration save");
    EXPECT_LT(sim_.SavedUserRoutes().size(), 300U);
    EXPECT_THAT(stopped.out, HasSubstr("stopped early, configuration saved"));
    EXPECT_THAT(stopped.err, HasSubstr("the operation was stopped"));
  }
}

// Ctrl-C typed at the password prompt ends the run as a stop, before anything is sent.
TEST_F(CliTest, CtrlCAtThePasswordPromptEndsWith130) {
  std::vector<std::string> environment = RouterEnvironment();
  std::erase_if(environment,
                [](const std::string& variable) { return variable.starts_with("MIRELO_PASSWORD="); });
  MireloProcess run({"check"}, environment, MireloProcess::OnTerminal{});
  while (run.ErrorSoFar().find("Password for") == std::string::npos) std::this_thread::sleep_for(20ms);
  run.Type("secr\x03");
  const MireloRun stopped = run.Wait();

  EXPECT_EQ(stopped.status, 130) << stopped.err;
  EXPECT_EQ(stopped.signal, 0);
  EXPECT_THAT(stopped.err, HasSubstr("the password prompt was cancelled"));
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(CliTest, OverlappingRunsForOneRouterWaitThenGiveUp) {
  const auto first = StartAdd(120, SlowBatches(300ms));
  WaitForCommands(50);  // the first run holds the router now
  const MireloRun second = Run({"check", "--lock-wait", "0"});
  EXPECT_EQ(second.status, 1);
  EXPECT_THAT(second.err, HasSubstr("another program is working with router 127.0.0.1"));

  EXPECT_EQ(first->Wait().status, 0);
  EXPECT_EQ(Run({"check", "--lock-wait", "0"}).status, 0);
}

}  // namespace
}  // namespace mirelo::testing
