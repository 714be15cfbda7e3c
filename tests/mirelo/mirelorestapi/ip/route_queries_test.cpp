/*
 * Checks reading and deleting routes against a simulated router. A test puts routes or prepared
 * replies into sim_, calls the code through Ip() inside Console(), and compares the returned value
 * with the console text, the requests the simulator saw and the routing table held in the session
 * cache. That cache links the tests' steps: a query fills it, later queries read it, and a
 * deletion empties it. Prepared replies are used up in the order they were added.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "tests/mirelo/mirelorestapi/ip/ip_fixture.h"

namespace mirelo::testing {
namespace {

using mirelorestapimodels::RciIpRoute;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Joins destination and interface into one string, so a failed match prints both.
std::vector<std::string> Destinations(const std::vector<mirelorestapimodels::RciShowIpRoute>& entries) {
  std::vector<std::string> destinations;
  for (const auto& entry : entries) destinations.push_back(entry.Destination + " " + entry.Interface);
  return destinations;
}

using ShowIpRoute = IpFixture;

TEST_F(ShowIpRoute, ReturnsTheInterfaceEntriesOrAllForAnEmptyId) {
  AddNetworkRoute("10.0.0.0", "255.0.0.0", kTunnel);
  std::string console = Console([&] {
    // The /32 entry is in the simulated table before the test adds its own network, as are the
    // other entries in the unfiltered list below.
    EXPECT_THAT(Destinations(Ip().ShowIpRoute(kTunnel).value),
                ElementsAre("10.8.0.2/32 Wireguard0", "10.0.0.0/8 Wireguard0"));
    EXPECT_THAT(Destinations(Ip().ShowIpRoute("").value),
                ElementsAre("0.0.0.0/0 GigabitEthernet1", "198.51.100.0/24 GigabitEthernet1",
                            "192.168.1.0/24 Bridge0", "10.8.0.2/32 Wireguard0", "10.8.1.2/32 Wireguard1",
                            "10.0.0.0/8 Wireguard0"));
  });
  EXPECT_EQ(console,
            "\u231b   Fetching ip routing table ...\n\u2705   Fetching ip routing table completed after T\n");
  // Two calls but one request: the whole table is stored, and the filter by interface is applied
  // to it on each call.
  EXPECT_EQ(TableFetches(), 1u);
}

TEST_F(ShowIpRoute, ANullReplyIsFetchedAgainButAnEmptyListIsKept) {
  sim_.AddFault(ReplyFault("GET", "/rci/show/ip/route", 200, "null"));
  sim_.AddFault(ReplyFault("GET", "/rci/show/ip/route", 200, "[]"));
  Console([&] {
    // The first call gets null, which is no error but is not stored. The second fetches again and
    // stores the empty list. The third is served from the cache, which makes two fetches for three
    // calls.
    for (int call = 0; call < 3; ++call) {
      const auto entries = Ip().ShowIpRoute(kTunnel);
      EXPECT_FALSE(entries.error) << entries.error.Text();
      EXPECT_TRUE(entries.value.empty());
    }
  });
  EXPECT_EQ(TableFetches(), 2u);
}

TEST_F(ShowIpRoute, AFailedFetchKeepsTheStoredTable) {
  Console([&] { ASSERT_FALSE(Ip().ShowIpRoute(kTunnel).error); });
  // Drops the table stored by the first call, so that the next one has to fetch and meets the bad
  // reply.
  Session().Cache().SetRoutes(nullptr);
  // The destination is a number where a string is required, so the reply is valid JSON but cannot
  // be converted.
  sim_.AddFault(ReplyFault("GET", "/rci/show/ip/route", 200, "[{\"destination\": 5}]"));
  // Declared outside the lambda because the result is examined after the console capture has
  // ended.
  Result<std::vector<mirelorestapimodels::RciShowIpRoute>> entries;
  const std::string console = Console([&] { entries = Ip().ShowIpRoute(kTunnel); });
  EXPECT_THAT(entries.error.Text(), HasSubstr("type must be string"));
  EXPECT_THAT(console, HasSubstr("\u26d4   Fetching ip routing table failed after T\n"));
  // A failed conversion must leave the cache without a table, or later calls would take the
  // failure for an empty list.
  EXPECT_EQ(Session().Cache().Routes(), nullptr);
}

using UserRoutes = IpFixture;

TEST_F(UserRoutes, KeepsNetworkAndHostRoutesOfTheInterface) {
  AddNetworkRoute("10.0.0.0", "255.0.0.0", kTunnel);
  AddNetworkRoute("10.1.0.0", "255.255.0.0", "Wireguard1");
  router_sim::UserRoute host;
  host.host = "1.2.3.4";
  host.interface = kTunnel;
  // Unlike the network route, which is reported with Auto set, this one has it off, so the test
  // sees the flag carried through rather than filled in.
  host.auto_flag = false;
  sim_.AddUserRoute(host);

  Result<std::vector<RciIpRoute>> routes;
  const std::string console = Console([&] { routes = Ip().GetAllUserRoutesRciIpRoute(kTunnel); });
  // Of three routes the one on Wireguard1 is left out, and the other two keep the order in which
  // they were added.
  ASSERT_FALSE(routes.error) << routes.error.Text();
  ASSERT_EQ(routes.value.size(), 2u);
  EXPECT_EQ(routes.value[0].Network, "10.0.0.0");
  EXPECT_EQ(routes.value[0].Mask, "255.0.0.0");
  EXPECT_TRUE(routes.value[0].Auto);
  EXPECT_EQ(routes.value[1].Host, "1.2.3.4");
  EXPECT_FALSE(routes.value[1].Auto);
  EXPECT_EQ(console,
            "\u231b   Fetching static routes ...\n\u2705   Fetching static routes completed after T\n"
            "      \u25aa Found 2 static routes for Wireguard0 interface\n");
}

TEST_F(UserRoutes, ABareObjectForASingleRouteIsAListOfOne) {
  // Makes the router send one route as a plain JSON object instead of an array with one element;
  // the caller must see no difference.
  sim_.SetSingleRouteAsObject(true);
  AddNetworkRoute("10.0.0.0", "255.0.0.0", kTunnel);
  Result<std::vector<RciIpRoute>> routes;
  Console([&] { routes = Ip().GetAllUserRoutesRciIpRoute(kTunnel); });
  ASSERT_FALSE(routes.error) << routes.error.Text();
  ASSERT_EQ(routes.value.size(), 1u);
  EXPECT_EQ(routes.value[0].Network, "10.0.0.0");
}

TEST_F(UserRoutes, AReplyThatIsNoListFails) {
  // The body is a quoted JSON string: it parses, but is neither a list nor a single route object.
  sim_.AddFault(ReplyFault("GET", "/rci/ip/route", 200, "\"routes\""));
  Result<std::vector<RciIpRoute>> routes;
  const std::string console = Console([&] { routes = Ip().GetAllUserRoutesRciIpRoute(kTunnel); });
  EXPECT_THAT(routes.error.Text(), HasSubstr("type must be array"));
  EXPECT_THAT(console, HasSubstr("\u26d4   Fetching static routes failed after T\n"));
  // The line with the number of routes belongs to a successful fetch and must not follow the
  // failure.
  EXPECT_EQ(console.find("Found"), std::string::npos);
}

using DeleteRoutes = IpFixture;

TEST_F(DeleteRoutes, DeletesNetworkAndHostRoutesOfTheInterfaceOnly) {
  // The list passed in deliberately holds a route of another interface; it must be filtered out,
  // and the console must speak of two routes, not three.
  const std::vector<RciIpRoute> routes = {
      {"10.0.0.0", "", "255.0.0.0", kTunnel, true},
      {"", "1.2.3.4", "", kTunnel, false},
      {"10.1.0.0", "", "255.255.0.0", "Wireguard1", true},
  };
  AddNetworkRoute("10.0.0.0", "255.0.0.0", kTunnel);
  AddNetworkRoute("10.1.0.0", "255.255.0.0", "Wireguard1");
  router_sim::UserRoute host;
  host.host = "1.2.3.4";
  host.interface = kTunnel;
  sim_.AddUserRoute(host);
  // Fills the cache first, so that the null check after the deletion proves the stored table was
  // dropped.
  Console([&] { ASSERT_FALSE(Ip().ShowIpRoute(kTunnel).error); });

  Error error;
  const std::string console = Console([&] { error = Ip().DeleteRoutes(routes, kTunnel); });
  EXPECT_FALSE(error) << error.Text();
  // A network route is named by address and mask, a host route by its address alone. The
  // configuration is saved once, after the last deletion.
  EXPECT_THAT(sim_.Commands(), ElementsAre("no ip route 10.0.0.0 255.0.0.0 Wireguard0",
                                           "no ip route 1.2.3.4 Wireguard0", "system configuration save"));
  ASSERT_EQ(sim_.UserRoutes().size(), 1u);
  EXPECT_EQ(sim_.UserRoutes()[0].interface, "Wireguard1");
  EXPECT_EQ(Session().Cache().Routes(), nullptr);
  EXPECT_EQ(console,
            "\u231b   Deleting 2 static routes with Wireguard0 interface ...\n"
            "\u2705   Deleting 2 static routes with Wireguard0 interface completed after T\n");
}

TEST_F(DeleteRoutes, AnEmptyListSendsNothing) {
  Error error;
  const std::string console = Console([&] { error = Ip().DeleteRoutes({}, kTunnel); });
  EXPECT_FALSE(error);
  EXPECT_EQ(console, "No need to delete static routes\n");
  // Not even the save command goes out when there is nothing to delete.
  EXPECT_TRUE(sim_.Requests().empty());
}

// The router's texts become words of "no ip route" commands; anything that is not one dotted address
// sends nothing at all.
TEST_F(DeleteRoutes, RefusesTextsThatWouldChangeTheCommandBeforeSendingAny) {
  // Stands first in each list, so a deletion that checked and sent route by route would send this
  // one before it met the bad text.
  const RciIpRoute good{"10.0.0.0", "", "255.0.0.0", kTunnel, true};
  struct Case {
    std::vector<RciIpRoute> routes;
    std::string interfaceId;
    std::string error;
  };
  // The extra words would name another interface, and the line feed would start a second command.
  // The last two are a leading zero in an octet and an IPv6 form of an IPv4 address, neither of
  // which counts as a dotted address.
  const std::vector<Case> cases = {
      {{good, {"10.1.0.0 255.255.0.0 Wireguard1", "", "255.255.0.0", kTunnel, true}}, kTunnel, "network"},
      {{good, {"10.1.0.0", "", "255.255.0.0 Wireguard1", kTunnel, true}}, kTunnel, "mask"},
      {{good, {"", "1.2.3.4\nsystem configuration save", "", kTunnel, false}}, kTunnel, "host"},
      {{good, {"010.1.0.0", "", "255.255.0.0", kTunnel, true}}, kTunnel, "network"},
      {{good, {"", "::ffff:1.2.3.4", "", kTunnel, false}}, kTunnel, "host"},
  };
  for (const Case& c : cases) {
    Error error;
    Console([&] { error = Ip().DeleteRoutes(c.routes, c.interfaceId); });
    // The error has to name the field that was refused.
    EXPECT_THAT(error.Text(), HasSubstr(c.error)) << c.routes.back().Network << c.routes.back().Host;
    EXPECT_THAT(error.Text(), HasSubstr("nothing was deleted"));
  }
  // Checked once after the loop, which covers all the cases together.
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(DeleteRoutes, ARefusedDeletionIsTheBatchError) {
  Error error;
  // The test never adds this route to the simulator, so the router rejects the command, and its
  // own error text must reach the caller.
  Console([&] { error = Ip().DeleteRoutes({{"10.0.0.0", "", "255.0.0.0", kTunnel, true}}, kTunnel); });
  EXPECT_THAT(error.Text(), HasSubstr("error - 7471107 - Command::Root - no input"));
}

}  // namespace
}  // namespace mirelo::testing
