#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "tests/support/router_fixture.h"

namespace {

using ::testing::HasSubstr;
using mirelo::mirelorestapimodels::ParseRequest;
using mirelo::testing::DropFault;
using mirelo::testing::ReplyFault;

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
  const std::string reply =
      R"([{"parse":{"status":[{"status":"Error","code":"1","ident":"X","message":"a"},)"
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

TEST_F(Batch, EveryChunkWithoutReplyAddsThreeErrorsInOrder) {
  sim_.AddFault(DropFault("POST", "/rci/", -1));
  const auto result = Common().ExecutePostParse(RouteCommands(51));
  const auto& members = result.error.Members();
  ASSERT_EQ(members.size(), 6U) << result.error.Text();
  for (std::size_t chunk = 0; chunk < 2; ++chunk) {
    EXPECT_EQ(members[3 * chunk].Text(), "wrong status code in response from api: ");
    EXPECT_THAT(members[3 * chunk + 1].Text(), HasSubstr("parse error"));
    EXPECT_THAT(members[3 * chunk + 2].Text(), HasSubstr("POST \"" + sim_.BaseUrl() + "/rci/\""));
  }
  EXPECT_TRUE(result.value.empty());
}

}  // namespace
