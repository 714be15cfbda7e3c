/*
 * Works out which networks must stay out of a tunnel and splits listed routes by them.
 * ReadGuardedNetworks reads the interface and the whole routing table, then joins the peers'
 * endpoints with the router's own networks and gateways. SplitGuarded takes that list and
 * separates the routes that overlap an entry from those that do not. The order of the guarded list
 * matters, because the first overlap found is the one reported.
 */
#include "mirelo/mirelorestapi/ip/route_guard.h"

#include <algorithm>

#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "mirelo/netaddr/address.h"

namespace mirelo::mirelorestapi {
namespace {

using netaddr::Ipv4Network;

std::optional<uint32_t> Ipv4Address(const std::string& text) {
  const std::optional<netaddr::Address> address = netaddr::ParseAddress(text);
  if (!address || !address->IsIpv4()) return std::nullopt;
  return address->Ipv4();
}

// Prefixes either nest or are apart, so they overlap when one holds the other's first address.
bool Overlap(const Ipv4Network& a, const Ipv4Network& b) {
  return a.Contains(b.address) || b.Contains(a.address);
}

// "0.0.0.0" (or nothing) stands for "no gateway"; so does the default route's own destination.
bool IsUnspecified(const std::string& address) {
  return address.empty() || address == "0.0.0.0";
}

std::optional<Ipv4Network> DestinationNetwork(const std::string& destination) {
  const std::optional<netaddr::Prefix> prefix = netaddr::ParsePrefix(destination);
  if (!prefix) return std::nullopt;
  std::optional<Ipv4Network> network = prefix->AsIpv4Network();
  // Length 0 overlaps every IPv4 route, so guarding it would make SplitGuarded leave out the
  // entire list.
  if (network && network->length == 0) return std::nullopt;  // the default route
  return network;
}

}  // namespace

std::vector<GuardedNetwork> VpnServers(const mirelorestapimodels::RciShowInterface& interface) {
  std::vector<GuardedNetwork> servers;
  for (const auto& peer : interface.Wireguard.Peer) {
    if (const std::optional<uint32_t> address = Ipv4Address(peer.RemoteEndpointAddress))
      servers.push_back({{*address, 32}, GuardedKind::VpnServer});
  }
  return servers;
}

std::vector<GuardedNetwork> RouterNetworks(const std::vector<mirelorestapimodels::RciShowIpRoute>& table,
                                           const std::string& tunnelId) {
  std::vector<GuardedNetwork> networks;
  for (const auto& entry : table) {
    if (IsUnspecified(entry.Gateway)) {
      const std::optional<Ipv4Network> network = DestinationNetwork(entry.Destination);
      // Without the "static" test, a user route through another interface would block listed
      // routes to the same destination.
      if (network && entry.Proto != "static" && entry.Interface != tunnelId)
        networks.push_back({*network, GuardedKind::RouterNetwork});
    } else if (const std::optional<uint32_t> gateway = Ipv4Address(entry.Gateway)) {
      // Only the gateway's own address is guarded here, not the destination behind it. This
      // applies to entries of the tunnel and static entries too, and a gateway used by several
      // entries is listed several times, which changes no split.
      networks.push_back({{*gateway, 32}, GuardedKind::RouterNetwork});
    }
  }
  return networks;
}

Result<std::vector<GuardedNetwork>> ReadGuardedNetworks(RouterSession& session,
                                                        const operation::OperationContext& ctx,
                                                        const std::string& interfaceId) {
  Result<mirelorestapimodels::RciShowInterface> interface =
      keeneticInterface(session, ctx).GetInterfaceViaRciShowInterfaces(interfaceId);
  if (interface.error) return {{}, interface.error};
  // The empty id asks for entries of all interfaces, since the networks to protect lie mostly
  // outside the tunnel.
  Result<std::vector<mirelorestapimodels::RciShowIpRoute>> table = keeneticIp(session, ctx).ShowIpRoute("");
  if (table.error) return {{}, table.error};
  // VPN servers go in first, so a route overlapping both kinds is reported as covering a VPN
  // server.
  std::vector<GuardedNetwork> guarded = VpnServers(interface.value);
  std::ranges::move(RouterNetworks(table.value, interfaceId), std::back_inserter(guarded));
  return {std::move(guarded), {}};
}

GuardSplit SplitGuarded(std::vector<Ipv4Network> routes, const std::vector<GuardedNetwork>& guarded) {
  GuardSplit split;
  for (const Ipv4Network& route : routes) {
    const auto hit = std::ranges::find_if(
        guarded, [&](const GuardedNetwork& network) { return Overlap(route, network.network); });
    if (hit == guarded.end())
      split.kept.push_back(route);
    else
      split.leftOut.push_back({route, hit->network, hit->kind});
  }
  return split;
}

}  // namespace mirelo::mirelorestapi
