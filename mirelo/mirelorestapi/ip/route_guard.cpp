/*
 * Works out which networks must stay out of a tunnel and divides a route list by them.
 * ReadGuardedNetworks queries the router, VpnServers and RouterNetworks turn its replies into one
 * list of guarded networks, and SplitGuarded compares each listed route with that list. Texts that
 * do not yield a usable IPv4 network are dropped without a report, so a failure here comes from a
 * query or a stop. The order of the guarded list matters, because a left-out route is attributed
 * to the first entry it overlaps.
 */
#include "mirelo/mirelorestapi/ip/route_guard.h"

#include <algorithm>

#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "mirelo/netaddr/address.h"
#include "mirelo/netaddr/overlap_index.h"

namespace mirelo::mirelorestapi {
namespace {

using netaddr::Ipv4Network;

std::optional<uint32_t> Ipv4Address(const std::string& text) {
  const std::optional<netaddr::Address> address = netaddr::ParseAddress(text);
  if (!address || !address->IsIpv4()) return std::nullopt;
  return address->Ipv4();
}

// "0.0.0.0" (or nothing) stands for "no gateway"; so does the default route's own destination.
bool IsUnspecified(const std::string& address) {
  return address.empty() || address == "0.0.0.0";
}

// A server's address; "0.0.0.0" would stand for no server at all.
void AddServer(std::vector<GuardedNetwork>& servers, const std::string& endpoint) {
  if (IsUnspecified(endpoint)) return;
  if (const std::optional<uint32_t> address = Ipv4Address(endpoint))
    servers.push_back({{*address, 32}, GuardedKind::VpnServer});
}

// Keeps one network per entry in the same order, because SplitGuarded uses a position in this list
// to look up the entry and its kind in `guarded`.
std::vector<Ipv4Network> NetworksOf(const std::vector<GuardedNetwork>& guarded) {
  std::vector<Ipv4Network> networks;
  networks.reserve(guarded.size());
  for (const GuardedNetwork& network : guarded) networks.push_back(network.network);
  return networks;
}

std::optional<Ipv4Network> DestinationNetwork(const std::string& destination) {
  const std::optional<netaddr::Prefix> prefix = netaddr::ParsePrefix(destination);
  if (!prefix) return std::nullopt;
  std::optional<Ipv4Network> network = prefix->AsIpv4Network();
  // A /0 overlaps every network, so guarding it would make SplitGuarded leave out every route.
  if (network && network->length == 0) return std::nullopt;  // the default route
  return network;
}

}  // namespace

std::vector<GuardedNetwork> VpnServers(const mirelorestapimodels::RciShowInterface& interface) {
  std::vector<GuardedNetwork> servers;
  for (const auto& peer : interface.Wireguard.Peer) AddServer(servers, peer.RemoteEndpointAddress);
  return servers;
}

std::vector<GuardedNetwork> VpnServers(const mirelorestapimodels::RciShowScInterface& saved) {
  std::vector<GuardedNetwork> servers;
  for (const auto& peer : saved.Wireguard.Peer)
    AddServer(servers, mirelorestapimodels::EndpointHost(peer.Endpoint));
  return servers;
}

std::vector<GuardedNetwork> RouterNetworks(const std::vector<mirelorestapimodels::RciShowIpRoute>& table,
                                           const std::string& tunnelId) {
  std::vector<GuardedNetwork> networks;
  for (const auto& entry : table) {
    if (IsUnspecified(entry.Gateway)) {
      const std::optional<Ipv4Network> network = DestinationNetwork(entry.Destination);
      if (network && entry.Proto != "static" && entry.Interface != tunnelId)
        networks.push_back({*network, GuardedKind::RouterNetwork});
    } else if (const std::optional<uint32_t> gateway = Ipv4Address(entry.Gateway)) {
      networks.push_back({{*gateway, 32}, GuardedKind::RouterNetwork});
    }
  }
  return networks;
}

Result<std::vector<GuardedNetwork>> ReadGuardedNetworks(RouterSession& session,
                                                        const operation::OperationContext& ctx,
                                                        const std::string& interfaceId) {
  const keeneticInterface interfaces(session, ctx);
  Result<mirelorestapimodels::RciShowInterface> running =
      interfaces.GetInterfaceViaRciShowInterfaces(interfaceId);
  if (running.error) return {{}, running.error};
  Result<mirelorestapimodels::RciShowScInterface> saved =
      interfaces.GetInterfaceViaRciShowScInterfaces(interfaceId);
  if (saved.error) return {{}, saved.error};
  // The empty id asks for the entries of all interfaces; the tunnel's own entries would not show
  // the networks behind the others. A table already stored in the session is used again without a
  // new request.
  Result<std::vector<mirelorestapimodels::RciShowIpRoute>> table = keeneticIp(session, ctx).ShowIpRoute("");
  if (table.error) return {{}, table.error};
  std::vector<GuardedNetwork> guarded = VpnServers(running.value);
  std::ranges::move(VpnServers(saved.value), std::back_inserter(guarded));
  std::ranges::move(RouterNetworks(table.value, interfaceId), std::back_inserter(guarded));
  return {std::move(guarded), {}};
}

Result<GuardSplit> SplitGuarded(const std::vector<Ipv4Network>& routes,
                                const std::vector<GuardedNetwork>& guarded,
                                const operation::OperationContext& ctx) {
  const netaddr::OverlapIndex index(NetworksOf(guarded));
  GuardSplit split;
  for (std::size_t i = 0; i < routes.size(); ++i) {
    // The test holds for i = 0, so an operation already stopped does no comparisons; an empty list
    // skips the check. A stop discards the partial split, so the caller cannot take it for the
    // whole list.
    if (i % kRoutesPerStopCheck == 0) {
      if (Error stopped = ctx.Stop().Check(fmt::format("{} of {} routes guarded", i, routes.size())))
        return {{}, stopped};
    }
    if (const std::optional<std::size_t> first = index.FirstOverlapping(routes[i]))
      split.leftOut.push_back({routes[i], guarded[*first].network, guarded[*first].kind});
    else
      split.kept.push_back(routes[i]);
  }
  return {std::move(split), {}};
}

}  // namespace mirelo::mirelorestapi
