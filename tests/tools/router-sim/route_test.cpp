// Static routes: the route commands, the user route list and the routing table.

#include <gtest/gtest.h>

#include "tests/tools/router-sim/sim_client.h"

namespace router_sim_test {
namespace {

using SimRouteTest = SignedInSimTest;

// The commands go out one per batch but act on one route list, so each case builds on those before
// it: the repeated first command renews instead of adding, and the last deletion finds nothing
// because the one before it removed the route.
TEST_F(SimRouteTest, RouteCommandsAnswerLikeTheRouter) {
  struct Case {
    std::string command, kind, code, message;
  };
  const std::vector<Case> cases = {
      {"ip route 10.66.67.0 255.255.255.0 Wireguard0 auto", "message", "5046276",
       "Added static route: 10.66.67.0/24 via Wireguard0."},
      {"ip route 10.66.67.0 255.255.255.0 Wireguard0 auto", "message", "5046277",
       "Renewed static route: 10.66.67.0/24 via Wireguard0."},
      {"ip route 10.0.0.5 Wireguard0 auto", "message", "5046276",
       "Added static route: 10.0.0.5/32 via Wireguard0."},
      {"ip route 172.16.0.0 255.240.0.0 Wireguard0 auto", "message", "5046276",
       "Added static route: 172.16.0.0/12 via Wireguard0."},
      {"ip route 10.1.0.0 255.255.0.0 OpkgTun42 auto", "error", "5046299", "no such interface: OpkgTun42."},
      {"ip route 10.1.0.0 255.0.255.0 Wireguard0 auto", "error", "7405602", "argument parse error."},
      {"ip route 10.1.0.0 255.255.0 Wireguard0 auto", "error", "7405602", "argument parse error."},
      {"ip route 10.1.0.300 255.255.0.0 Wireguard0", "error", "7405602", "argument parse error."},
      {"no ip route 172.16.0.0 255.240.0.0 Wireguard0", "message", "5046278",
       "Deleted static route: 172.16.0.0/12 via Wireguard0."},
      {"no ip route 10.0.0.5 Wireguard0", "message", "5046278",
       "Deleted static route: 10.0.0.5/32 via Wireguard0."},
      {"no ip route 10.0.0.5 Wireguard0", "error", "7471107", "no input [http/rci 127.0.0.1]."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto status = FirstStatus(client_->Batch({c.command}), 0);
    EXPECT_EQ(status["status"], c.kind);
    EXPECT_EQ(status["code"], c.code);
    EXPECT_EQ(status["message"], c.message);
  }
  // One entry is left: the renewed route is not listed twice, and the other two that were added
  // have been deleted.
  EXPECT_EQ(client_->GetJson("/rci/ip/route"),
            nlohmann::json::parse(
                R"([{"network":"10.66.67.0","mask":"255.255.255.0","interface":"Wireguard0","auto":true}])"));
}

TEST_F(SimRouteTest, UserRoutesListNetworkAndHostRoutesAndEmptyIsAList) {
  // Without routes the answer is an empty array, not null or an empty object.
  EXPECT_EQ(client_->GetJson("/rci/ip/route"), nlohmann::json::array());
  client_->Batch({"ip route 192.168.77.0 255.255.255.0 Wireguard0 auto", "ip route 10.0.0.5 Bridge0 auto"});
  auto routes = client_->GetJson("/rci/ip/route");
  ASSERT_EQ(routes.size(), 2u);
  // The two kinds use different keys: a network route has "network", a host route has "host" in
  // its place. Readers must test which one is present.
  EXPECT_FALSE(routes[0].contains("host"));
  EXPECT_EQ(routes[1]["host"], "10.0.0.5");
  EXPECT_FALSE(routes[1].contains("network"));
  // Commands change the running list; the saved one follows only with the save command.
  EXPECT_TRUE(sim_.SavedUserRoutes().empty());
  client_->Batch({"system configuration save"});
  EXPECT_EQ(sim_.SavedUserRoutes(), sim_.UserRoutes());
}

TEST_F(SimRouteTest, RoutingTableHoldsDefaultConnectedAndStaticRoutesOfUpInterfaces) {
  client_->Batch({"ip route 10.66.0.0 255.255.0.0 Wireguard0 auto"});
  // Queries the router anew at each call, so the same helper shows the table before and after the
  // interface goes down.
  auto destinations = [&] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : client_->GetJson("/rci/show/ip/route"))
      out.emplace_back(entry["destination"], entry["interface"]);
    return out;
  };
  const std::vector<std::pair<std::string, std::string>> expected = {{"0.0.0.0/0", "GigabitEthernet1"},
                                                                     {"198.51.100.0/24", "GigabitEthernet1"},
                                                                     {"192.168.1.0/24", "Bridge0"},
                                                                     {"10.8.0.2/32", "Wireguard0"},
                                                                     {"10.66.0.0/16", "Wireguard0"}};
  EXPECT_EQ(destinations(), expected);
  client_->Batch({"interface Wireguard0 down"});
  EXPECT_EQ(destinations().size(), 3u);  // routes through a down interface are not installed
}

// With the quirk on, a list of one route is sent as the route object itself, not as an array with
// one element. Code that reads the list has to accept both shapes.
TEST_F(SimRouteTest, SingleRouteQuirkAnswersABareObject) {
  sim_.SetSingleRouteAsObject(true);
  client_->Batch({"ip route 10.0.0.5 Wireguard0 auto"});
  EXPECT_TRUE(client_->GetJson("/rci/ip/route").is_object());
}

}  // namespace
}  // namespace router_sim_test
