/*
 * Tests the interface queries and commands against a router simulator, from the request that goes
 * out to the value returned and the console text printed. The fixture adds two WireGuard samples,
 * which brings the whole interface list to five entries. Fetch runs a list query under output
 * capture, and the requests recorded by the simulator then tell whether a list came from the
 * session's store or from the router. The tests of waiting take the link down or replace the
 * router's replies, and poll at short intervals to stay quick.
 */
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "mirelo/config/router_settings.h"
#include "tests/mirelo/mirelorestapi/interface/interface_fixture.h"

namespace mirelo::mirelorestapi {
namespace {

using namespace std::chrono_literals;
using mirelo::testing::ReplyFault;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Works on any map keyed by name. The names keep the map's iteration order, so a check with
// ElementsAre also relies on that order.
template <typename Map>
std::vector<std::string> NamesOf(const Map& interfaces) {
  std::vector<std::string> names;
  for (const auto& entry : interfaces) names.push_back(entry.first);
  return names;
}

class KeeneticInterfaceTest : public mirelo::testing::InterfaceFixture {
 protected:
  KeeneticInterfaceTest() {
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(1));
  }

  // Wireguard0 taken down; `interface Wireguard0 up` then connects after the simulator's delay.
  void BringUpAfter(std::optional<std::chrono::milliseconds> connectDelay) {
    // The constructor has already added a Wireguard0, so this counts on AddInterface replacing an
    // entry of the same name.
    auto down = router_sim::RouterSim::SampleWireguard(0);
    down.up = false;
    down.connected = false;
    sim_.AddInterface(down);
    // The delay must be set before the up command below, since that command starts the connecting.
    // The test that passes nullopt needs a link that stays down.
    sim_.SetConnectDelay(connectDelay);
    // ASSERT macros return without a value, so they need a void function such as this lambda. A
    // failure leaves the lambda only, and the lines after it still run.
    CaptureStdout([this] { ASSERT_FALSE(Interfaces().UpInterface("Wireguard0")); });
    // Forgets the up command and its save, so that a test's request counts begin with its own
    // wait.
    sim_.ClearRequests();
  }

  // Each call overwrites output_, so a test has to check the console text before it fetches again.
  Result<mirelorestapimodels::RciShowInterfaces> Fetch(bool allowCached,
                                                       const std::vector<std::string>& types) {
    Result<mirelorestapimodels::RciShowInterfaces> result;
    output_ =
        CaptureStdout([&] { result = Interfaces().GetInterfacesViaRciShowInterfaces(allowCached, types); });
    return result;
  }

  // Counts since the last ClearRequests, not since the start of the test.
  size_t ListFetches() const { return RequestsTo("GET", "/rci/show/interface").size(); }

  std::string output_;
};

// The type filter works on the router's full answer and not on the request. That is why each of
// the four calls asks for the whole list, and why the store still holds five entries after a
// filter that matched nothing.
TEST_F(KeeneticInterfaceTest, FetchesStoresAndFiltersByTypeIgnoringCase) {
  auto all = Fetch(false, {});
  ASSERT_FALSE(all.error) << all.error.Text();
  EXPECT_THAT(NamesOf(all.value),
              UnorderedElementsAre("0", "Bridge0", "GigabitEthernet1", "Wireguard0", "Wireguard1"));
  // The key of an entry and its Id can differ: the one listed as "0" has the Id
  // GigabitEthernet0/0. Code that looks up by key can't take the key for the Id.
  EXPECT_EQ(all.value.at("0").Id, "GigabitEthernet0/0");
  EXPECT_THAT(output_,
              ::testing::StartsWith(
                  "\u231b   Fetching interfaces ...\n\u2705   Fetching interfaces completed after "));
  ASSERT_TRUE(Session().Cache().Interfaces());
  EXPECT_EQ(Session().Cache().Interfaces()->size(), 5u);

  auto wireguards = Fetch(false, {"wIREGUARD"});
  ASSERT_FALSE(wireguards.error);
  EXPECT_THAT(NamesOf(wireguards.value), ElementsAre("Wireguard0", "Wireguard1"));
  EXPECT_THAT(NamesOf(Fetch(false, {"Bridge", "WIREGUARD"}).value),
              ElementsAre("Bridge0", "Wireguard0", "Wireguard1"));
  EXPECT_THAT(Fetch(false, {"OpkgTun"}).value, IsEmpty());
  // The stored list is always the whole one, whatever the filter.
  EXPECT_EQ(Session().Cache().Interfaces()->size(), 5u);
  EXPECT_EQ(ListFetches(), 4u);
}

TEST_F(KeeneticInterfaceTest, CachedListServedWithoutRequestOrProgressStep) {
  ASSERT_FALSE(Fetch(false, {}).error);
  // Taking Wireguard1 off the router makes the two sources tell apart: a result that still names
  // it can only come from the store.
  sim_.RemoveInterface("Wireguard1");
  sim_.ClearRequests();

  auto cached = Fetch(true, {"wireguard"});
  ASSERT_FALSE(cached.error);
  EXPECT_THAT(NamesOf(cached.value), ElementsAre("Wireguard0", "Wireguard1"));
  EXPECT_EQ(output_, "");
  EXPECT_TRUE(sim_.Requests().empty());

  // Without the flag the list is fetched again and replaces the stored one.
  EXPECT_THAT(NamesOf(Fetch(false, {"Wireguard"}).value), ElementsAre("Wireguard0"));
  EXPECT_THAT(NamesOf(Fetch(true, {"Wireguard"}).value), ElementsAre("Wireguard0"));
  // Of the three calls since ClearRequests, only the one without the flag went to the router.
  EXPECT_EQ(ListFetches(), 1u);
}

// The flag permits a stored list but does not demand one. With nothing stored the call falls back
// to the router and keeps the answer, just as an unflagged call does.
TEST_F(KeeneticInterfaceTest, FlagWithNothingStoredFetchesAndStores) {
  auto fetched = Fetch(true, {});
  ASSERT_FALSE(fetched.error);
  EXPECT_EQ(fetched.value.size(), 5u);
  EXPECT_EQ(ListFetches(), 1u);
  EXPECT_TRUE(Session().Cache().Interfaces());
}

TEST_F(KeeneticInterfaceTest, FailedFetchKeepsTheStoredList) {
  ASSERT_FALSE(Fetch(false, {}).error);
  // The reply has status 200 but a boolean where a string belongs, so the failure arises in
  // decoding and not in the transfer. A reply has to decode before it may replace the stored list.
  sim_.AddFault(ReplyFault("GET", "/rci/show/interface", 200, R"({"Wireguard0": {"connected": true}})"));
  auto failed = Fetch(false, {});
  EXPECT_THAT(failed.error.Text(), HasSubstr("type must be string, but is boolean"));
  EXPECT_THAT(failed.value, IsEmpty());
  EXPECT_THAT(output_, HasSubstr("\u26d4   Fetching interfaces failed after "));
  ASSERT_TRUE(Session().Cache().Interfaces());
  EXPECT_EQ(Session().Cache().Interfaces()->size(), 5u);
}

// The stored list belongs to the session of the router settings it was fetched under.
TEST_F(KeeneticInterfaceTest, StoredListIsNotServedUnderOtherRouterSettings) {
  ASSERT_FALSE(Fetch(false, {}).error);
  sim_.RemoveInterface("Wireguard1");
  settings_.URL = sim_.BaseUrl() + "/";  // another address text: another router as far as we know
  // Session() is called anew after the change, so it answers for the new settings. Nothing is
  // stored there, which sends the fetch below to the router in spite of its flag.
  EXPECT_FALSE(Session().Cache().Interfaces());
  auto fetched = Fetch(true, {"Wireguard"});
  ASSERT_FALSE(fetched.error) << fetched.error.Text();
  EXPECT_THAT(NamesOf(fetched.value), ElementsAre("Wireguard0"));
}

// An empty selection means all saved configurations. Otherwise names must match in case too,
// unlike the type filter of the running list: "wireguard0" selects nothing and simply drops out,
// while "Wireguard1" is found. Both calls ask for the list, since this query has made two requests
// by the end.
TEST_F(KeeneticInterfaceTest, SavedConfigurationsSelectedByExactName) {
  Result<mirelorestapimodels::RciShowScInterfaces> all;
  const std::string output =
      CaptureStdout([&] { all = Interfaces().GetInterfacesViaRciShowScInterfaces({}); });
  ASSERT_FALSE(all.error) << all.error.Text();
  EXPECT_THAT(output, HasSubstr("Fetching interfaces completed"));
  EXPECT_EQ(all.value.size(), 5u);
  const auto& vpn = all.value.at("Wireguard1");
  EXPECT_EQ(vpn.IP.Address.Address, "10.8.1.2");
  EXPECT_EQ(vpn.Wireguard.Asc.Jmax, "50");
  ASSERT_EQ(vpn.Wireguard.Peer.size(), 1u);
  EXPECT_EQ(vpn.Wireguard.Peer.front().Endpoint.Address, "vpn1.example.net:51820");
  EXPECT_EQ(vpn.Wireguard.Peer.front().KeepaliveInterval.Interval, 25);

  CaptureStdout([&] {
    all = Interfaces().GetInterfacesViaRciShowScInterfaces({"wireguard0", "Wireguard1"});
  });
  EXPECT_THAT(NamesOf(all.value), ElementsAre("Wireguard1"));
  EXPECT_EQ(RequestsTo("GET", "/rci/show/sc/interface").size(), 2u);
}

// Some firmware reports the AWG values as JSON numbers: they read as their decimal text.
TEST_F(KeeneticInterfaceTest, SavedConfigurationWithAscNumbersReadsTheirText) {
  sim_.SetAscAsNumbers(true);
  Result<mirelorestapimodels::RciShowScInterface> one =
      Interfaces().GetInterfaceViaRciShowScInterfaces("Wireguard0");
  ASSERT_FALSE(one.error) << one.error.Text();
  EXPECT_EQ(one.value.Wireguard.Asc.Jmax, "50");
  EXPECT_EQ(one.value.Wireguard.Asc.H4, "4");
}

TEST_F(KeeneticInterfaceTest, OneInterfaceByIdWithTheIdEncodedInThePath) {
  auto interface = Interfaces().GetInterfaceViaRciShowInterfaces("Wireguard1");
  ASSERT_FALSE(interface.error) << interface.error.Text();
  EXPECT_EQ(interface.value.Id, "Wireguard1");
  EXPECT_EQ(interface.value.Connected, "yes");
  auto configuration = Interfaces().GetInterfaceViaRciShowScInterfaces("Wireguard1");
  ASSERT_FALSE(configuration.error);
  EXPECT_EQ(configuration.value.Wireguard.Asc.H4, "4");

  // An unknown id gets the router's refusal, which decodes to an empty record and is never "up".
  auto unknown = Interfaces().GetInterfaceViaRciShowInterfaces("../auth?x=1");
  EXPECT_FALSE(unknown.error);
  EXPECT_EQ(unknown.value.Id, "");
  ASSERT_FALSE(sim_.Requests().empty());
  // The dots, the slash, the question mark and the equals sign are all percent-encoded, so the id
  // stays a single path segment. Sent as it stands, it would climb to another path and start a
  // query string.
  EXPECT_EQ(sim_.Requests().back().target, "/rci/show/interface/%2E%2E%2Fauth%3Fx%3D1");
}

TEST_F(KeeneticInterfaceTest, UpInterfaceSendsTheCommandAndTheSave) {
  // The interface starts out down, so that the saved state checked at the end can only be the work
  // of the command.
  sim_.AddInterface([] {
    auto down = router_sim::RouterSim::SampleWireguard(2);
    down.up = false;
    return down;
  }());
  Error error;
  const std::string output = CaptureStdout([&] { error = Interfaces().UpInterface("Wireguard2"); });
  ASSERT_FALSE(error) << error.Text();
  EXPECT_THAT(sim_.Commands(), ElementsAre("interface Wireguard2 up", "system configuration save"));
  EXPECT_THAT(output, ::testing::StartsWith("\u231b   Bringing Wireguard2 interface up ...\n\u2705   "
                                            "Bringing Wireguard2 interface up completed after "));
  // The saved copy shows the interface as up only if the save came after the up command.
  EXPECT_TRUE(sim_.GetSavedInterface("Wireguard2")->up);
}

// The save's own reply appears below the refusal, so a refused command does not keep the save from
// being sent. The error returned is still that of the refused command.
TEST_F(KeeneticInterfaceTest, UpInterfaceReportsTheRefusalAndPrintsReplies) {
  // This test needs the router's messages printed, so it builds its own console and passes it on
  // in place of calling Interfaces().
  mirelospinner::ConsoleProgress console({.printRouterMessages = true});
  Error error;
  const std::string output = CaptureStdout([&] {
    error = mirelorestapi::keeneticInterface(Session(), operation::OperationContext(console))
                .UpInterface("Proxy9");
  });
  EXPECT_EQ(error.Text(),
            "error - 6553611 - Network::Interface::Repository - unable to find interface \"Proxy9\".");
  EXPECT_THAT(output, HasSubstr("\u26d4   Bringing Proxy9 interface up failed after "));
  // The replies come after the failed line.
  EXPECT_THAT(output,
              ::testing::EndsWith(
                  "\n      \u25aa unable to find interface \"Proxy9\".\n      \u25aa saving (http/rci).\n"));
  EXPECT_LT(output.find("failed after"), output.find("unable to find"));
}

// Each change is followed by its own save, so neither depends on a later call to be kept. The
// command list is not cleared between the two calls, hence the four entries.
TEST_F(KeeneticInterfaceTest, GlobalIpOnAndOff) {
  Error on;
  const std::string output =
      CaptureStdout([&] { on = Interfaces().SetGlobalIpInInterface("Wireguard0", true); });
  ASSERT_FALSE(on) << on.Text();
  EXPECT_THAT(output,
              HasSubstr("\u2705   Changing global IP in Wireguard0 interface to true completed after "));
  Error off;
  CaptureStdout([&] { off = Interfaces().SetGlobalIpInInterface("Wireguard0", false); });
  ASSERT_FALSE(off) << off.Text();
  EXPECT_THAT(sim_.Commands(), ElementsAre("interface Wireguard0 ip global auto", "system configuration save",
                                           "interface Wireguard0 no ip global", "system configuration save"));
}

// The space and the line break in this id would turn one command text into two commands. The id is
// checked before anything is sent, so the command list stays empty. An empty id is refused in the
// same way.
TEST_F(KeeneticInterfaceTest, IdsThatWouldChangeTheCommandAreRefusedUnsent) {
  Error error;
  CaptureStdout(
      [&] { error = Interfaces().SetGlobalIpInInterface("Wireguard0 no ip global\nsystem", true); });
  EXPECT_THAT(error.Text(), HasSubstr("can't go into a router command"));
  EXPECT_TRUE(Interfaces().UpInterface(""));
  EXPECT_TRUE(sim_.Commands().empty());
}

// A deadline of 1.5 seconds with a query every 20 milliseconds, for an interface that is already
// up and should not come near the deadline.
constexpr InterfaceWait kShortWait{1500ms, 20ms};

TEST_F(KeeneticInterfaceTest, WaitSucceedsOnceTheLinkConnects) {
  BringUpAfter(150ms);
  Error error;
  const std::string output = CaptureStdout([&] {
    // The deadline of 30 seconds lies far above the delay of 150 milliseconds, so a slow machine
    // does not fail the test. The wait returns at the first reply that counts as up and does not
    // use the rest.
    error = Interfaces().WaitUntilInterfaceIsUp("Wireguard0", {30s, 20ms});
  });
  ASSERT_FALSE(error) << error.Text();
  // The first query comes well before the 150 milliseconds are over and finds the link down, so
  // success takes at least a second one.
  EXPECT_GE(RequestsTo("GET", "/rci/show/interface/Wireguard0").size(), 2u);
  EXPECT_THAT(
      output,
      ::testing::StartsWith(
          "\u231b   Waiting 30s until Wireguard0 interface is up, connected to peers and working ...\n"
          "\u2705   Waiting 30s until"));
}

// The first reply already counts as up, so no further query may follow it.
TEST_F(KeeneticInterfaceTest, WaitOnAWorkingInterfaceAsksOnce) {
  ASSERT_FALSE(Interfaces().WaitUntilInterfaceIsUp("Wireguard1", kShortWait));
  EXPECT_EQ(RequestsTo("GET", "/rci/show/interface/Wireguard1").size(), 1u);
}

// Replies that never count as up: the comparisons are exact and missing members are empty.
class WaitNeverUp : public KeeneticInterfaceTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WaitNeverUp, EndsWithTheTimeOutMessage) {
  // The count of -1 has to keep the replaced reply in force for every poll. The constructor leaves
  // Wireguard0 up, so one genuine reply would end the wait with success.
  if (*GetParam() != '\0')
    sim_.AddFault(ReplyFault("GET", "/rci/show/interface/Wireguard0", 200, GetParam(), -1));
  Error error;
  const std::string output = CaptureStdout([&] {
    error = Interfaces().WaitUntilInterfaceIsUp("Wireguard0", {200ms, 20ms});
  });
  EXPECT_EQ(error.Text(),
            "looks like interface Wireguard0 is still not up. Please check The keenetic web-interface");
  EXPECT_THAT(output, HasSubstr("\u26d4   Waiting 200ms until Wireguard0 interface is up"));
  // At least two queries show that the wait went on after a reply that did not count, and that the
  // deadline ended it.
  EXPECT_GE(RequestsTo("GET", "/rci/show/interface/Wireguard0").size(), 2u);
}

// The first reply fails on the state alone. The next two differ from a good one only in the case
// of one value, "Yes" and "UP". The last two lack all three members, the final one being the
// router's refusal of an unknown interface.
INSTANTIATE_TEST_SUITE_P(
    Replies, WaitNeverUp,
    ::testing::Values(R"({"connected": "yes", "link": "up", "state": "down"})",
                      R"({"connected": "Yes", "link": "up", "state": "up"})",
                      R"({"connected": "yes", "link": "UP", "state": "up"})", "{}",
                      R"({"status": [{"status": "error", "message": "unable to find interface"}]})"));

// The other tests pass their own short figures, so a changed default would show up only here.
TEST_F(KeeneticInterfaceTest, WaitDefaultsToTheRealFigures) {
  EXPECT_EQ(InterfaceWait{}.deadline, 60s);
  EXPECT_EQ(InterfaceWait{}.pollInterval, 500ms);
}

TEST_F(KeeneticInterfaceTest, QueryFailureInTheMiddleEndsTheWaitAtOnce) {
  // With no connect delay set the link does not come up, so the failing reply is what has to end
  // the wait.
  BringUpAfter(std::nullopt);
  // The wait runs on a second thread so that this one can change the router's reply while the
  // polling goes on. The deadline of 600 seconds is long enough that a time-out can't be mistaken
  // for the early end.
  auto waiting = std::async(std::launch::async, [this] {
    return Interfaces().WaitUntilInterfaceIsUp("Wireguard0", {600s, 20ms});
  });
  // Three recorded queries make sure that the failure comes after polls that worked. wait_for is
  // both the pause between looks and the way out: if the wait ends too early, the loop stops
  // instead of spinning for ever.
  while (RequestsTo("GET", "/rci/show/interface/Wireguard0").size() < 3 &&
         waiting.wait_for(5ms) != std::future_status::ready) {
  }
  // Status 200 with a body that is not JSON. Unlike a reply that merely says "not up", one that
  // can't be read ends the wait.
  sim_.AddFault(ReplyFault("GET", "/rci/show/interface/Wireguard0", 200, "<html>busy</html>", -1));
  const Error error = waiting.get();
  EXPECT_THAT(error.Text(), HasSubstr("parse error"));
}

}  // namespace
}  // namespace mirelo::mirelorestapi
