#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapimodels/parse.h"
#include "mirelo/mirelorestapimodels/rci_ip_route.h"
#include "mirelo/netaddr/prefix.h"

namespace mirelo::mirelorestapi {

// "ip route <network> <mask> <interface> auto": the one text of every route addition. The add
// operations give a route line's own texts, the route jobs a network in dotted form.
std::string AddRouteCommand(std::string_view network, std::string_view mask, std::string_view interfaceId);
std::string AddRouteCommand(const netaddr::Ipv4Network& network, std::string_view interfaceId);

// "no ip route <network> <mask> <interface>" for a network route, "no ip route <host> <interface>"
// for a host route. The network, mask and host are the router's own texts; each goes into the
// command only when it is a dotted IPv4 address, so a reply cannot add words to a deletion.
[[nodiscard]] Result<std::string> DeleteRouteCommand(const mirelorestapimodels::RciIpRoute& route,
                                                     const std::string& interfaceId);

// An addition for every network, in order.
std::vector<mirelorestapimodels::ParseRequest> AddRouteCommands(
    const std::vector<netaddr::Ipv4Network>& networks, std::string_view interfaceId);

// A deletion for every route that goes through the interface, in order; routes of other interfaces
// are passed over. The first route whose texts cannot go into a deletion fails the whole list.
[[nodiscard]] Result<std::vector<mirelorestapimodels::ParseRequest>> DeleteRouteCommands(
    const std::vector<mirelorestapimodels::RciIpRoute>& routes, const std::string& interfaceId);

// The network a user static route stands for: its network and mask, or its host as a /32. None when
// the router's texts do not read as one.
std::optional<netaddr::Ipv4Network> UserRouteNetwork(const mirelorestapimodels::RciIpRoute& route);

}  // namespace mirelo::mirelorestapi
