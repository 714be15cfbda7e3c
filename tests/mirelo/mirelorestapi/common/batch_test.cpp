#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "tests/support/router_fixture.h"

namespace {

using mirelo::mirelorestapimodels::ParseRequest;
using mirelo::testing::DropFault;
using mirelo::testing::ReplyFault;
using ::testing::HasSubstr;

std::vector<ParseRequest> RouteCommands(int count) {
  std::vector<ParseRequest> commands;
  for (int i = 0; i < count; ++i) {
    commands.push_back({"ip route 10." + std::to_string(i / 256) + "." + std::to_string(i % 256) +
                        ".0 255.255.255.0 Wireguard0 auto"});
  }
  return commands;
}

class Batch : public mirelo::testing::RouterFixture {
 protected:
  void SetUp() override {
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    SignIn();
  }
};

TEST_F(Batch, CommandsTravelInChunksOfFifty) {
  struct Case {
    int commands;
    std::vector<std::size_t> chunkSizes;
  };
  const std::vector<Case> cases = {{0, {}}, {50, {50}}, {51, {50, 1}}, {120, {50, 50, 20}}};
  for (const auto& [count, chunkSizes] : cases) {
    sim_.ClearRequests();
    const auto commands = RouteCommands(count);
    const auto result = Common().ExecutePostParse(commands);
    EXPECT_FALSE(result.error) << count << ": " << result.error.Text();
    EXPECT_EQ(result.value.size(), static_cast<std::size_t>(count));

    EXPECT_EQ(BatchSizes(), chunkSizes) << count;
    std::vector<std::string> texts;
    for (const auto& command : commands) texts.push_back(command.Parse);
    EXPECT_EQ(sim_.Commands(), texts) << count;
  }
}

TEST_F(Batch, RawReplyIsKeptOnTheFirstElementOfEachChunk) {
  const auto result = Common().ExecutePostParse(RouteCommands(51));
  ASSERT_EQ(result.value.size(), 51U);
  EXPECT_THAT(result.value[0].Parse.DynamicData, HasSubstr("Added static route"));
  EXPECT_TRUE(result.value[1].Parse.DynamicData.empty());
  EXPECT_FALSE(result.value[50].Parse.DynamicData.empty());
}

TEST_F(Batch, RefusedCommandsAreReportedAndResultsStillReturned) {
  const auto result = Common().ExecutePostParse({{"foo"}, {"system configuration save"}, {"bar"}});
  EXPECT_EQ(result.value.size(), 3U);
  EXPECT_EQ(result.error.Text(),
            "error - 7405600 - Command::Base - no such command: foo.; "
            "error - 7405600 - Command::Base - no such command: bar.");
  EXPECT_EQ(sim_.SaveCount(), 1);
}

TEST_F(Batch, OnlyLowerCaseErrorEntriesCount) {
  const std::string reply = R"([{"parse":{"status":[{"status":"Error","code":"1","ident":"X","message":"a"},)"
                            R"({"status":"warning","code":"2","ident":"Y","message":"b"},)"
                            R"({"status":"error","code":"3","ident":"Z","message":"c"},)"
                            R"({"status":"error","code":"4","ident":"W","message":"d"}]}}])";
  sim_.AddFault(ReplyFault("POST", "/rci/", 200, reply));
  const auto result = Common().ExecutePostParse({{"anything"}});
  EXPECT_EQ(result.error.Text(), "error - 3 - Z - c; error - 4 - W - d");
  EXPECT_EQ(result.value.size(), 1U);
}

TEST_F(Batch, ReplyThatIsNotJsonAddsOnlyTheParserError) {
  sim_.AddFault(ReplyFault("POST", "/rci/", 200, "<html>busy</html>"));
  const auto result = Common().ExecutePostParse({{"system configuration save"}});
  ASSERT_TRUE(result.error);
  EXPECT_FALSE(result.error.IsCombined()) << result.error.Text();
  EXPECT_THAT(result.error.Text(), HasSubstr("parse error"));
}

TEST_F(Batch, WrongStatusIsReportedWithTheBodyParse) {
  sim_.AddFault(ReplyFault("POST", "/rci/", 500, "[]"));
  const auto result = Common().ExecutePostParse({{"system configuration save"}});
  EXPECT_EQ(result.error.Text(), "wrong status code in response from api: 500 Internal Server Error");
}

TEST_F(Batch, AChunkWithoutReplyStopsTheBatchAndCountsWhatWasNotSent) {
  sim_.AddFault(DropFault("POST", "/rci/", -1));
  auto commands = RouteCommands(120);
  commands.push_back({"system configuration save"});
  const auto result = Common().ExecutePostParse(commands);
  const auto& members = result.error.Members();
  ASSERT_EQ(members.size(), 4U) << result.error.Text();
  EXPECT_EQ(members[0].Text(), "wrong status code in response from api: ");
  EXPECT_THAT(members[1].Text(), HasSubstr("parse error"));
  EXPECT_THAT(members[2].Text(), HasSubstr("POST \"" + sim_.BaseUrl() + "/rci/\""));
  EXPECT_EQ(members[3].Text(),
            "the router did not answer: 71 of 121 commands were not sent, the configuration save among them");
  EXPECT_TRUE(result.value.empty());
  // Our three retries and libcurl's own re-sends together: the router saw the chunk at most four times.
  EXPECT_LE(RequestsTo("POST", "/rci/").size(), 4U);
  EXPECT_EQ(sim_.SaveCount(), 0);
}

TEST_F(Batch, AReplyLostAfterTheRouterActedReachesItAtMostFourTimes) {
  router_sim::Fault lost;
  lost.method = "POST";
  lost.path_prefix = "/rci/";
  lost.count = -1;
  lost.close_connection = true;
  lost.pass_through = true;
  sim_.AddFault(lost);
  const auto result = Common().ExecutePostParse(RouteCommands(60));
  EXPECT_THAT(result.error.Text(), HasSubstr("the router did not answer: 10 of 60 commands were not sent"));
  // Each attempt the router saw executed the whole first chunk of fifty.
  EXPECT_LE(sim_.Commands().size(), 4U * 50U);
  EXPECT_GE(sim_.Commands().size(), 50U);
}

// A stop during a chunk lets the router finish it and answer, sends no further chunk, and still saves
// what was applied; the error says where the change stopped.
TEST_F(Batch, AStopDuringAChunkOfAChangeLetsItFinishAndSavesWhatWasApplied) {
  router_sim::Fault slow;
  slow.method = "POST";
  slow.path_prefix = "/rci/";
  slow.count = 1;
  slow.delay = std::chrono::milliseconds(300);
  sim_.AddFault(slow);
  sim_.ClearRequests();
  std::stop_source stop;
  const mirelo::mirelorestapi::keeneticCommon common(
      Session(),
      mirelo::operation::OperationContext(console_, mirelo::operation::StopCondition(stop.get_token())));
  mirelo::Result<std::vector<mirelo::mirelorestapimodels::ParseResponse>> result;
  std::atomic<bool> done{false};
  std::thread change([&] {
    result =
        common.ExecuteAndSave({.kind = mirelo::operation::StepKind::AddRoutesFromFile}, RouteCommands(120));
    done = true;
  });
  while (!done && RequestsTo("POST", "/rci/").empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  stop.request_stop();
  change.join();

  EXPECT_EQ(BatchSizes(), (std::vector<std::size_t>{50, 1}));
  EXPECT_EQ(sim_.Commands().back(), "system configuration save");
  EXPECT_EQ(sim_.SavedUserRoutes(), sim_.UserRoutes());
  EXPECT_EQ(sim_.UserRoutes().size(), 50U);
  EXPECT_EQ(result.value.size(), 50U);
  EXPECT_THAT(result.error.Text(), HasSubstr("the operation was stopped (50 of 121 commands sent)"));
  EXPECT_THAT(result.error.Text(), ::testing::Not(HasSubstr("cut short")));
}

}  // namespace
