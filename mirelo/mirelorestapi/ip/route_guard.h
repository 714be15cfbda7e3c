#pragma once

#include <string>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/router_session.h"
#include "mirelo/mirelorestapimodels/rci_show_interface.h"
#include "mirelo/mirelorestapimodels/rci_show_ip_route.h"
#include "mirelo/netaddr/prefix.h"
#include "mirelo/operation/context.h"

namespace mirelo::mirelorestapi {

// The networks a route job keeps out of the tunnel: a route over them through the tunnel would cut
// the tunnel itself (its VPN server) or the router off its own networks.
enum class GuardedKind { VpnServer, RouterNetwork };

struct GuardedNetwork {
  netaddr::Ipv4Network network;
  GuardedKind kind{};
};

// A listed route left out because it overlaps a guarded network: contains it or lies inside it.
struct GuardedRoute {
  netaddr::Ipv4Network route;
  netaddr::Ipv4Network covers;  // the first guarded network it overlaps, VPN servers first
  GuardedKind kind{};
};

// The interface's VPN servers: its peers' remote endpoint addresses as /32. An endpoint the router
// reports as a name is passed over: nothing is looked up.
std::vector<GuardedNetwork> VpnServers(const mirelorestapimodels::RciShowInterface& interface);

// The router's own networks in its whole routing table: the networks it reaches directly (no
// gateway; not a user route, not the default route) through interfaces other than the tunnel, and
// every gateway as /32. The tunnel's own network may well go through the tunnel.
std::vector<GuardedNetwork> RouterNetworks(const std::vector<mirelorestapimodels::RciShowIpRoute>& table,
                                           const std::string& tunnelId);

// Both of the above, read from the router: the interface, and the routing table (stored in the
// session like every read of it).
Result<std::vector<GuardedNetwork>> ReadGuardedNetworks(RouterSession& session,
                                                        const operation::OperationContext& ctx,
                                                        const std::string& interfaceId);

// The routes that overlap no guarded network, in their order, and the others.
struct GuardSplit {
  std::vector<netaddr::Ipv4Network> kept;
  std::vector<GuardedRoute> leftOut;
};

GuardSplit SplitGuarded(std::vector<netaddr::Ipv4Network> routes, const std::vector<GuardedNetwork>& guarded);

}  // namespace mirelo::mirelorestapi
