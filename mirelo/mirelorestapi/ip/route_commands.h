#pragma once

#include <optional>
#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapimodels/rci_ip_route.h"
#include "mirelo/netaddr/prefix.h"

namespace mirelo::mirelorestapi {

// The interface id becomes one word of every command sent. An empty id is passed through (the router
// refuses such a command), but an id that would add words to the command is refused before anything
// is sent.
[[nodiscard]] Error CheckInterfaceIdForCommands(const std::string& interfaceId);

// The interface whose routes are deleted. An empty id would match the routes that have no interface
// (routes through a gateway), so it deletes nothing: it is refused like an id with extra words.
[[nodiscard]] Error CheckInterfaceIdForDeleting(const std::string& interfaceId);

// "ip route <network> <mask> <interface> auto", in dotted form.
std::string AddRouteCommand(const netaddr::Ipv4Network& network, const std::string& interfaceId);

// "no ip route <network> <mask> <interface>" for a network route, "no ip route <host> <interface>"
// for a host route. The network, mask and host are the router's own texts; each goes into the
// command only when it is a dotted IPv4 address, so a reply cannot add words to a deletion.
[[nodiscard]] Result<std::string> DeleteRouteCommand(const mirelorestapimodels::RciIpRoute& route,
                                                     const std::string& interfaceId);

// The network a user static route stands for: its network and mask, or its host as a /32. None when
// the router's texts do not read as one.
std::optional<netaddr::Ipv4Network> UserRouteNetwork(const mirelorestapimodels::RciIpRoute& route);

}  // namespace mirelo::mirelorestapi
