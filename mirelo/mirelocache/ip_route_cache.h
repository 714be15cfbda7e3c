#pragma once

#include <memory>
#include <vector>

#include "mirelo/mirelorestapimodels/rci_show_ip_route.h"

namespace mirelo::mirelocache {

inline constexpr const char* kRciShowIpRouteKey = "rci_show_ip_route";

using RoutingTable = std::vector<mirelorestapimodels::RciShowIpRoute>;

// The routing table stored under "rci_show_ip_route"; null when nothing is stored, when the null list
// is stored, or when the table was fetched under other router settings than the current ones.
std::shared_ptr<const RoutingTable> GetRciShowIpRoute();

// Stores the table for the current router settings, with no expiry. A null table stores the null
// list, which makes the next reading fetch the table again.
void SetRciShowIpRoute(std::shared_ptr<const RoutingTable> table);

}  // namespace mirelo::mirelocache
