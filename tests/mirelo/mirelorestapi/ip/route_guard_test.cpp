/*
 * Checks, on plain values and without a router, which networks a tunnel's routes must stay clear
 * of and how a route list is split by them. VpnServers takes the servers from the running or the
 * saved peers, and RouterNetworks takes the router's own networks from its routing table.
 * SplitGuarded then holds each route against such a list and either keeps it or leaves it out
 * together with the network it met.
 */
#include "mirelo/mirelorestapi/ip/route_guard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace mirelo::testing {
namespace {

using mirelorestapi::GuardedKind;
using mirelorestapi::GuardedNetwork;
using mirelorestapimodels::RciShowInterface;
using mirelorestapimodels::RciShowIpRoute;
using mirelorestapimodels::RciShowScInterface;
using ::testing::ElementsAre;

std::vector<std::string> Texts(const std::vector<GuardedNetwork>& networks) {
  std::vector<std::string> texts;
  for (const GuardedNetwork& guarded : networks) texts.push_back(netaddr::NetworkText(guarded.network));
  return texts;
}

// Both results are dereferenced unchecked, so the text has to be a valid IPv4 prefix.
netaddr::Ipv4Network Network(const std::string& text) {
  return *netaddr::ParsePrefix(text)->AsIpv4Network();
}

TEST(RouteGuard, ServersAreThePeersEndpointAddressesOnly) {
  RciShowInterface tunnel;
  for (const char* endpoint :
       {"203.0.113.7", "vpn.example.net", "", "0.0.0.0", "2001:db8::1", "198.51.100.9"})
    tunnel.Wireguard.Peer.push_back({endpoint});
  const auto servers = mirelorestapi::VpnServers(tunnel);
  EXPECT_THAT(Texts(servers), ElementsAre("203.0.113.7/32", "198.51.100.9/32"));
  EXPECT_EQ(servers[0].kind, GuardedKind::VpnServer);
}

// The saved configuration names the endpoint with its port, also while the tunnel is down.
TEST(RouteGuard, SavedServersAreTheConfiguredEndpointsAddresses) {
  RciShowScInterface saved;
  for (const char* endpoint : {"203.0.113.7:51820", "vpn.example.net:51820", "[2001:db8::1]:51820",
                               "2001:db8::2", "", "0.0.0.0:51820", "198.51.100.9", "192.0.2.1:"}) {
    mirelorestapimodels::Peer peer;
    peer.Endpoint.Address = endpoint;
    saved.Wireguard.Peer.push_back(peer);
  }
  const auto servers = mirelorestapi::VpnServers(saved);
  EXPECT_THAT(Texts(servers), ElementsAre("203.0.113.7/32", "198.51.100.9/32", "192.0.2.1/32"));
  EXPECT_EQ(servers[0].kind, GuardedKind::VpnServer);
}

TEST(RouteGuard, RouterNetworksAreDirectNetworksOfOtherInterfacesAndGateways) {
  const std::vector<RciShowIpRoute> table{
      {"0.0.0.0/0", "PPPoE0", "203.0.113.1", "boot"},          // its gateway
      {"203.0.113.0/24", "PPPoE0", "0.0.0.0", "kernel"},       // the provider's network
      {"192.168.1.0/24", "Bridge0", "", "kernel"},             // home
      {"10.8.0.2/32", "Wireguard0", "0.0.0.0", "kernel"},      // the tunnel's own
      {"8.8.8.0/24", "Wireguard1", "0.0.0.0", "static"},       // a user route
      {"172.16.0.0/12", "Bridge0", "192.168.1.20", "static"},  // a user route's gateway
      {"0.0.0.0/0", "Wireguard1", "0.0.0.0", "static"},        // a default route without gateway
      {"not a prefix", "Bridge0", "a name", "kernel"},
  };
  EXPECT_THAT(Texts(mirelorestapi::RouterNetworks(table, "Wireguard0")),
              ElementsAre("203.0.113.1/32", "203.0.113.0/24", "192.168.1.0/24", "192.168.1.20/32"));
}

TEST(RouteGuard, ARouteIsLeftOutWhenItHoldsOrLiesInsideAGuardedNetwork) {
  const std::vector<GuardedNetwork> guarded{{Network("203.0.113.7/32"), GuardedKind::VpnServer},
                                            {Network("192.168.1.0/24"), GuardedKind::RouterNetwork}};
  operation::NullProgress quiet;
  const auto split = mirelorestapi::SplitGuarded(
      {Network("203.0.113.0/24"), Network("203.0.113.6/32"), Network("192.168.1.64/26"),
       Network("192.168.0.0/24"), Network("192.168.0.0/16"), Network("0.0.0.0/0")},
      guarded, operation::OperationContext(quiet));
  ASSERT_FALSE(split.error) << split.error.Text();
  std::vector<std::string> kept;
  for (const auto& route : split.value.kept) kept.push_back(netaddr::NetworkText(route));
  EXPECT_THAT(kept, ElementsAre("203.0.113.6/32", "192.168.0.0/24"));
  std::vector<std::string> leftOut;
  for (const auto& route : split.value.leftOut)
    leftOut.push_back(netaddr::NetworkText(route.route) + " " + netaddr::NetworkText(route.covers));
  EXPECT_THAT(leftOut, ElementsAre("203.0.113.0/24 203.0.113.7/32", "192.168.1.64/26 192.168.1.0/24",
                                   "192.168.0.0/16 192.168.1.0/24", "0.0.0.0/0 203.0.113.7/32"));
}

}  // namespace
}  // namespace mirelo::testing
