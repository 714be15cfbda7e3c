/*
 * Tests sending command lists to the router in chunks of fifty and working out from the replies
 * which commands took effect. The simulator records chunks, commands, routes and saves, while
 * faults refuse commands, damage or drop replies, or delay them. The first tests use
 * ExecutePostParse, which returns replies and a combined error; the later ones use ApplyAndSave,
 * which adds the save and reports for each command whether it was applied. The last two stop a
 * batch from another thread while a chunk is under way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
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
  // Tests that loop over cases call FreshRouter again for each one, so no route, fault or recorded
  // request carries over.
  void SetUp() override { FreshRouter(); }
  // A router as new, with Wireguard0, signed in again.
  void FreshRouter() {
    sim_.Reset();
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    // Signing in comes last because the reset also ends the sessions.
    SignIn();
  }
};

TEST_F(Batch, CommandsTravelInChunksOfFifty) {
  struct Case {
    int commands;
    std::vector<std::size_t> chunkSizes;
  };
  // An empty list sends no request at all, and exactly fifty commands do not cause an empty second
  // chunk.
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
    // Compares the full sequence, so a command that is lost, doubled or moved at a chunk border
    // would show.
    EXPECT_EQ(sim_.Commands(), texts) << count;
  }
}

TEST_F(Batch, RawReplyIsKeptOnTheFirstElementOfEachChunk) {
  // 51 commands make two chunks: positions 0 to 49, then position 50 alone. The raw reply is
  // therefore found at 0 and 50, and position 1 has none.
  const auto result = Common().ExecutePostParse(RouteCommands(51));
  ASSERT_EQ(result.value.size(), 51U);
  EXPECT_THAT(result.value[0].Parse.DynamicData, HasSubstr("Added static route"));
  EXPECT_TRUE(result.value[1].Parse.DynamicData.empty());
  EXPECT_FALSE(result.value[50].Parse.DynamicData.empty());
}

TEST_F(Batch, RefusedCommandsAreReportedAndResultsStillReturned) {
  // A refused command does not hold back those after it: the save between the two bad commands
  // still runs, and both refusals end up in one error.
  const auto result = Common().ExecutePostParse({{"foo"}, {"system configuration save"}, {"bar"}});
  EXPECT_EQ(result.value.size(), 3U);
  EXPECT_EQ(result.error.Text(),
            "error - 7405600 - Command::Base - no such command: foo.; "
            "error - 7405600 - Command::Base - no such command: bar.");
  EXPECT_EQ(sim_.SaveCount(), 1);
}

TEST_F(Batch, OnlyLowerCaseErrorEntriesCount) {
  // One command whose reply has four status entries. "Error" with a capital and "warning" are
  // passed over; entries 3 and 4 become two errors, while the result count stays at one.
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
  // The status is 200, so the unreadable body is the only thing to report.
  EXPECT_FALSE(result.error.IsCombined()) << result.error.Text();
  EXPECT_THAT(result.error.Text(), HasSubstr("parse error"));
}

TEST_F(Batch, WrongStatusIsReportedWithTheBodyParse) {
  // An empty array is valid JSON, so the status error stands alone without a parse error beside
  // it.
  sim_.AddFault(ReplyFault("POST", "/rci/", 500, "[]"));
  const auto result = Common().ExecutePostParse({{"system configuration save"}});
  EXPECT_EQ(result.error.Text(), "wrong status code in response from api: 500 Internal Server Error");
}

TEST_F(Batch, AChunkWithoutReplyStopsTheBatchAndCountsWhatWasNotSent) {
  sim_.AddFault(DropFault("POST", "/rci/", -1));
  // With the save there are 121 commands. The first chunk of 50 goes unanswered, which leaves 71
  // that were never sent; the unanswered ones are not counted among them.
  auto commands = RouteCommands(120);
  commands.push_back({"system configuration save"});
  const auto result = Common().ExecutePostParse(commands);
  const auto& members = result.error.Members();
  // One failed exchange gives three errors: no status, an empty body that cannot be parsed, and
  // the transport error. The fourth counts what was left unsent.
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
  // The simulator carries out the chunk and then closes the connection without a reply, so to the
  // sender it looks like a chunk that never arrived and is sent again.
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
  // At least one attempt was executed, so the upper limit is not met merely because nothing ran.
  EXPECT_GE(sim_.Commands().size(), 50U);
}

// Each command's outcome is read from its own element of the chunk's reply: 60 route commands and the
// save, in chunks of 50 and 11, under faults on the first (or only the second) chunk.
TEST_F(Batch, EachCommandCountsAsAppliedOnlyWhenItsOwnReplyElementSaysSo) {
  // Joins 49 clean reply elements, one fewer than the first chunk has commands. The comma goes
  // before each element but the first.
  std::string fortyNine;
  for (int element = 0; element < 49; ++element)
    fortyNine += std::string(element ? "," : "") + R"({"parse":{"status":[]}})";
  struct Case {
    const char* name;
    router_sim::Fault fault;
    std::vector<std::size_t> notApplied;  // positions in the list of 61
    bool saved;
    const char* error;  // the beginning of the batch's error; empty for none
  };
  router_sim::Fault refusedSecond{.method = "POST", .path_prefix = "/rci/"};
  // Counts from 1 within the chunk, so the second command is position 1 in notApplied.
  refusedSecond.refuse_command = 2;
  router_sim::Fault refusedSave = refusedSecond;
  // Lets the first chunk pass. The second holds positions 50 to 60, so its eleventh command is
  // position 60, the save.
  refusedSave.after = 1;
  refusedSave.refuse_command = 11;
  router_sim::Fault shortReply = ReplyFault("POST", "/rci/", 200, "[" + fortyNine + "]");
  // With pass_through the simulator executes the commands and only the reply is replaced. What is
  // tested is thus the reading of the reply, not a missing effect on the router.
  shortReply.pass_through = true;
  router_sim::Fault unreadable = ReplyFault("POST", "/rci/", 200, "<html>busy</html>");
  unreadable.pass_through = true;
  // Adding "{}" brings the reply to all 50 elements, so nothing but the status 500 keeps the chunk
  // from counting as applied.
  router_sim::Fault wrongStatus = ReplyFault("POST", "/rci/", 500, "[" + fortyNine + ",{}]");
  wrongStatus.pass_through = true;
  std::vector<std::size_t> firstChunk(50);
  std::iota(firstChunk.begin(), firstChunk.end(), 0);
  // The first case needs no fault and names a path that is not requested. In the cases that damage
  // the first chunk, the second is still sent, so the save succeeds and saved stays true.
  const std::vector<Case> cases = {
      {"every element clean", {.method = "GET", .path_prefix = "/nothing"}, {}, true, ""},
      {"second command refused",
       refusedSecond,
       {1},
       true,
       "error - 7405601 - Command::Base - refused: ip route"},
      {"save refused", refusedSave, {60}, false, "error - 7405601 - Command::Base - refused: system"},
      // The router's reply is not counted against the commands: only the missing answer tells.
      {"reply one element short", shortReply, {49}, true, ""},
      {"reply that is not JSON", unreadable, firstChunk, true, "[json.exception.parse_error"},
      {"full reply with status 500", wrongStatus, firstChunk, true,
       "wrong status code in response from api: 500"},
  };
  for (const Case& c : cases) {
    FreshRouter();
    sim_.AddFault(c.fault);
    mirelo::mirelorestapi::BatchOutcome outcome;
    CaptureStdout([&] {
      // Gets 60 commands and adds the save itself, which is why applied has 61 entries.
      outcome = Common().ApplyAndSave({.kind = mirelo::operation::StepKind::AddRoutesFromFile},
                                      RouteCommands(60), mirelo::mirelorestapi::StopRule::Fails);
    });
    std::vector<std::size_t> notApplied;
    for (std::size_t i = 0; i < outcome.applied.size(); ++i)
      if (!outcome.applied[i]) notApplied.push_back(i);
    EXPECT_EQ(outcome.applied.size(), 61U) << c.name;
    EXPECT_EQ(notApplied, c.notApplied) << c.name;
    EXPECT_EQ(outcome.saved, c.saved) << c.name;
    EXPECT_TRUE(outcome.error.Text().starts_with(c.error)) << c.name << ": " << outcome.error.Text();
    // Every text starts with an empty string, so the check above proves nothing for the clean
    // case; this one requires that there is no error.
    EXPECT_EQ(static_cast<bool>(outcome.error), *c.error != '\0') << c.name;
    EXPECT_FALSE(outcome.stopped) << c.name;
  }
}

// A stop during a chunk lets the router finish it and answer, sends no further chunk, and still saves
// what was applied. Whether the stop is a failure is the caller's rule.
TEST_F(Batch, AStopDuringAChunkOfAChangeLetsItFinishAndSavesWhatWasApplied) {
  using mirelo::mirelorestapi::StopRule;
  for (const StopRule rule : {StopRule::Fails, StopRule::EndsQuietly}) {
    FreshRouter();
    // The delay keeps the first chunk unanswered long enough for the stop to arrive while it is
    // under way.
    router_sim::Fault slow{.method = "POST", .path_prefix = "/rci/", .delay = std::chrono::milliseconds(300)};
    sim_.AddFault(slow);
    std::stop_source stop;
    // Built here and not taken from the fixture, because this one has to listen to the test's own
    // stop token.
    const mirelo::mirelorestapi::keeneticCommon common(
        Session(),
        mirelo::operation::OperationContext(console_, mirelo::operation::StopCondition(stop.get_token())));
    mirelo::mirelorestapi::BatchOutcome outcome;
    // Lets the wait below end if the change finishes without sending a chunk; the test then fails
    // on its expectations and does not hang.
    std::atomic<bool> done{false};
    std::thread change([&] {
      outcome = common.ApplyAndSave({.kind = mirelo::operation::StepKind::AddRoutesFromFile},
                                    RouteCommands(120), rule);
      done = true;
    });
    while (!done && RequestsTo("POST", "/rci/").empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The simulator has recorded the first chunk by now, so the stop falls between its arrival and
    // its delayed answer.
    stop.request_stop();
    // outcome is written by the other thread, so it is read only after the join.
    change.join();

    // The remaining 70 routes are dropped, and the save travels alone as a chunk of one.
    EXPECT_EQ(BatchSizes(), (std::vector<std::size_t>{50, 1}));
    EXPECT_EQ(sim_.Commands().back(), "system configuration save");
    EXPECT_EQ(sim_.SavedUserRoutes(), sim_.UserRoutes());
    EXPECT_EQ(sim_.UserRoutes().size(), 50U);
    // Fifty, not 51: the reply to the save is not among the replies.
    EXPECT_EQ(outcome.replies.size(), 50U);
    EXPECT_EQ(std::count(outcome.applied.begin(), outcome.applied.end(), true), 50);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(outcome.saved);
    if (rule == StopRule::Fails) {
      // The total of 121 includes the save, while the 50 sent are the routes of the first chunk.
      EXPECT_THAT(outcome.error.Text(), HasSubstr("the operation was stopped (50 of 121 commands sent)"));
    } else {
      EXPECT_FALSE(outcome.error) << outcome.error.Text();
    }
  }
}

// A program that ends stops the batch and, once its time is up, cuts the chunk whose reply went
// silent after its headers: nothing of that chunk counts as applied and no save follows.
TEST_F(Batch, ACutEndsAChunkWhoseReplyWentSilentAndSendsNothingMore) {
  router_sim::Fault silent{.method = "POST", .path_prefix = "/rci/", .count = -1};
  // The pause is far longer than a test may take, so it is the cut that ends the transfer, not the
  // reply.
  silent.trickle = std::chrono::hours(1);
  sim_.AddFault(silent);
  std::stop_source stop;
  std::stop_source cut;
  // The largest possible time point means no deadline: the cut token alone decides when a running
  // chunk is given up.
  const mirelo::mirelorestapi::keeneticCommon common(
      Session(), mirelo::operation::OperationContext(
                     console_, mirelo::operation::StopCondition(
                                   stop.get_token(), cut.get_token(),
                                   mirelo::operation::StopCondition::Clock::time_point::max())));
  mirelo::mirelorestapi::BatchOutcome outcome;
  std::thread change([&] {
    outcome = common.ApplyAndSave({.kind = mirelo::operation::StepKind::AddRoutesFromFile},
                                  RouteCommands(120), mirelo::mirelorestapi::StopRule::Fails);
  });
  while (sim_.Commands().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The stop prevents further chunks but would let this one finish; the cut that follows breaks
  // off the transfer itself.
  stop.request_stop();
  cut.request_stop();
  change.join();

  // The cut chunk is not sent again, although other unanswered chunks are retried.
  EXPECT_EQ(BatchSizes(), (std::vector<std::size_t>{50}));
  // The simulator did receive the commands, but with no complete reply none of them may be
  // reported as applied.
  EXPECT_EQ(std::count(outcome.applied.begin(), outcome.applied.end(), true), 0);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_FALSE(outcome.saved);
  EXPECT_THAT(outcome.error.Text(), HasSubstr("the operation was stopped"));
}

}  // namespace
