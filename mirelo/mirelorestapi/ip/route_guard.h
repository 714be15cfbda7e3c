#pragma once

#include <string>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/router_session.h"
#include "mirelo/mirelorestapimodels/rci_show_interface.h"
#include "mirelo/mirelorestapimodels/rci_show_ip_route.h"
#include "mirelo/mirelorestapimodels/rci_show_sc_interface.h"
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

// The interface's VPN servers: its peers' remote endpoint addresses as /32, as the running interface
// reports them, or as its saved configuration names them (a tunnel that is down reports none). An
// endpoint that is a name is passed over: nothing is looked up.
std::vector<GuardedNetwork> VpnServers(const mirelorestapimodels::RciShowInterface& interface);
std::vector<GuardedNetwork> VpnServers(const mirelorestapimodels::RciShowScInterface& saved);

// The router's own networks in its whole routing table: the networks it reaches directly (no
// gateway; not a user route, not the default route) through interfaces other than the tunnel, and
// every gateway as /32. The tunnel's own network may well go through the tunnel.
std::vector<GuardedNetwork> RouterNetworks(const std::vector<mirelorestapimodels::RciShowIpRoute>& table,
                                           const std::string& tunnelId);

// Both of the above, read from the router: the interface, running and saved, and the routing table
// (stored in the session like every read of it). The VPN servers come first.
Result<std::vector<GuardedNetwork>> ReadGuardedNetworks(RouterSession& session,
                                                        const operation::OperationContext& ctx,
                                                        const std::string& interfaceId);

// The routes that overlap no guarded network, in their order, and the others.
struct GuardSplit {
  std::vector<netaddr::Ipv4Network> kept;
  std::vector<GuardedRoute> leftOut;
};

// Judges each route by itself, in O((n + m) log m) for n routes and m guarded networks. Looks at the
// stop before the first route and then every kRoutesPerStopCheck routes, and returns the stop's error
// when the context asks to stop.
inline constexpr std::size_t kRoutesPerStopCheck = 4096;
[[nodiscard]] Result<GuardSplit> SplitGuarded(const std::vector<netaddr::Ipv4Network>& routes,
                                              const std::vector<GuardedNetwork>& guarded,
                                              const operation::OperationContext& ctx);

}  // namespace mirelo::mirelorestapi
