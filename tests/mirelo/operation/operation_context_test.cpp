/*
 * Tests how a stop request, a cut or a deadline ends work that talks to a simulated router. The
 * first tests drive StopCondition alone. The fixture tests put one into an OperationContext
 * together with a progress sink, hand that to the API classes, and then judge by the error text
 * and by the requests the simulator recorded. Waits of an hour stand where the condition has to
 * end them, so a wake-up that failed would hang the test instead of passing it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "mirelo/operation/context.h"
#include "tests/support/router_fixture.h"

namespace mirelo::testing {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;
using operation::OperationContext;
using operation::StopCondition;

// Shows nothing, but calls `onCount` with every count.
class CountWatcher final : public operation::ProgressSink {
 public:
  explicit CountWatcher(std::function<void(const operation::Count&)> onCount)
      : onCount_(std::move(onCount)) {}
  void StepStarted(const operation::Step&) override {}
  void StepEnded(const operation::Step&, std::chrono::milliseconds, const Error&) override {}
  void Noted(const operation::Note&) override {}
  void Counted(const operation::Count& count) override { onCount_(count); }

 private:
  std::function<void(const operation::Count&)> onCount_;
};

std::vector<mirelorestapimodels::ParseRequest> RouteCommands(int count) {
  std::vector<mirelorestapimodels::ParseRequest> commands;
  for (int i = 0; i < count; ++i) {
    commands.push_back({"ip route 10.0." + std::to_string(i) + ".0 255.255.255.0 Wireguard0 auto"});
  }
  return commands;
}

TEST(StopCondition, SleepWakesAtOnceOnStopAndTellsWhy) {
  std::stop_source source;
  const StopCondition stop(source.get_token());
  EXPECT_FALSE(stop.Check("nothing done"));
  std::thread stopper([&] { source.request_stop(); });
  // The sleep returns false whether the stop comes before it or during it, so the two threads need
  // no handshake.
  EXPECT_FALSE(stop.SleepFor(std::chrono::hours(1)));
  stopper.join();
  EXPECT_EQ(stop.Check("3 of 5 sent").Text(), "the operation was stopped (3 of 5 sent)");

  const StopCondition late(StopCondition::Clock::now() + 10ms);
  EXPECT_FALSE(late.SleepFor(std::chrono::hours(1)));
  EXPECT_EQ(late.Check("nothing sent").Text(), "the operation ran out of time (nothing sent)");
  // With no stop and no deadline the sleep runs its full length, and that is what true stands for.
  EXPECT_TRUE(StopCondition().SleepFor(1ms));
}

// A stop leaves a request that must not be cut to the urgent part of the condition; the cut ends it,
// and wakes every sleep of the condition, as the deadline does.
TEST(StopCondition, ACutEndsWhatAStopLetsRun) {
  std::stop_source stop;
  std::stop_source cut;
  const StopCondition condition(stop.get_token(), cut.get_token(), StopCondition::Clock::time_point::max());
  stop.request_stop();
  EXPECT_TRUE(condition.Due());
  EXPECT_FALSE(condition.Urgent().Due());

  std::stop_source cutAlone;
  // A default stop token can never be triggered and the deadline is out of reach, which leaves the
  // cut as the one thing able to end this sleep.
  const StopCondition cutOnly({}, cutAlone.get_token(), StopCondition::Clock::time_point::max());
  std::thread cutter([&] {
    // Both cuts are made on this thread before it is joined, so the last check below is sure to
    // see the second one.
    cutAlone.request_stop();
    cut.request_stop();
  });
  EXPECT_FALSE(cutOnly.SleepFor(std::chrono::hours(1)));
  cutter.join();
  EXPECT_EQ(cutOnly.Check("nothing sent").Text(), "the operation was stopped (nothing sent)");
  EXPECT_TRUE(condition.Urgent().Due());
}

class OperationContextTest : public RouterFixture {
 protected:
  OperationContextTest() {
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    SignIn();
  }

  // Wireguard3, whose link never comes up.
  void AddTunnelThatNeverConnects() {
    router_sim::Interface tunnel = router_sim::RouterSim::SampleWireguard(3);
    tunnel.connected = false;
    sim_.AddInterface(tunnel);
    sim_.SetConnectDelay(std::nullopt);
  }
};

TEST_F(OperationContextTest, StopDuringABatchEndsItBeforeTheNextChunk) {
  std::stop_source source;
  CountWatcher stopAfterFirstChunk([&](const operation::Count& count) {
    // The request is made from inside the progress report, so it is already in place when the
    // batch turns to its next chunk. Of 120 commands 50 have gone by then, and the other 70 must
    // stay unsent.
    if (count.done == 50) source.request_stop();
  });
  const mirelorestapi::keeneticCommon common(
      Session(), OperationContext(stopAfterFirstChunk, StopCondition(source.get_token())));

  const auto sent = common.ExecutePostParse(RouteCommands(120));

  EXPECT_EQ(sent.error.Text(), "the operation was stopped (50 of 120 commands sent)");
  EXPECT_EQ(BatchSizes(), std::vector<std::size_t>{50});
  EXPECT_EQ(sent.value.size(), 50U);
}

TEST_F(OperationContextTest, StopDuringTheActivationWaitEndsItAtOnce) {
  AddTunnelThatNeverConnects();
  std::stop_source source;
  operation::NullProgress quiet;
  const mirelorestapi::keeneticInterface interfaces(
      Session(), OperationContext(quiet, StopCondition(source.get_token())));

  Error error;
  // Stopping only after the simulator has seen the first poll makes sure that the wait is under
  // way. The error is written by this thread, so it may be read only after the join.
  std::thread waiting([&] { error = interfaces.WaitUntilInterfaceIsUp("Wireguard3", {1h, 1h}); });
  while (RequestsTo("GET", "/rci/show/interface/Wireguard3").empty()) std::this_thread::sleep_for(1ms);
  source.request_stop();
  waiting.join();

  // The stop lands either in the pause after the poll or while its reply is on the way: both end it.
  EXPECT_THAT(error.Text(), ::testing::StartsWith("the operation was stopped ("));
  // One poll in all: the stop did not lead to a last look at the interface.
  EXPECT_EQ(RequestsTo("GET", "/rci/show/interface/Wireguard3").size(), 1U);
}

TEST_F(OperationContextTest, DeadlineEndsTheActivationWait) {
  AddTunnelThatNeverConnects();
  operation::NullProgress quiet;
  // The deadline is counted from here, and 200 ms is far below the two hour-long durations given
  // to the wait, so it has to be what ends it.
  const mirelorestapi::keeneticInterface interfaces(
      Session(), OperationContext(quiet, StopCondition(StopCondition::Clock::now() + 200ms)));

  const Error error = interfaces.WaitUntilInterfaceIsUp("Wireguard3", {1h, 1h});

  EXPECT_EQ(error.Text(), "the operation ran out of time (interface Wireguard3 was not up yet)");
}

TEST_F(OperationContextTest, DeadlineCutsARequestWhoseReplyNeverComes) {
  router_sim::Fault silence;
  silence.method = "GET";
  silence.path_prefix = "/rci/show/version";
  // The reply is held back for an hour, so the request can end early only by being cut at the 300
  // ms deadline.
  silence.delay = 1h;
  sim_.AddFault(silence);
  operation::NullProgress quiet;
  const mirelorestapi::keeneticCommon common(
      Session(), OperationContext(quiet, StopCondition(StopCondition::Clock::now() + 300ms)));

  const auto body = common.ExecuteGetSubPath("/rci/show/version");

  EXPECT_THAT(body.error.Text(), HasSubstr("the operation ran out of time (GET"));
  EXPECT_THAT(body.error.Text(), HasSubstr("/rci/show/version\" cut short)"));
  // A request that was cut is not sent again.
  EXPECT_EQ(RequestsTo("GET", "/rci/show/version").size(), 1U);
}

}  // namespace
}  // namespace mirelo::testing
