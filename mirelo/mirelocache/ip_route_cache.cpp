/*
 * Keeps the routing table as a shared pointer in the router-tagged cache, so a reading copies the
 * pointer, not the table.
 */
#include "mirelo/mirelocache/ip_route_cache.h"

#include "mirelo/mirelocache/cache.h"

namespace mirelo::mirelocache {

std::shared_ptr<const RoutingTable> GetRciShowIpRoute() {
  return GetForCurrentRouter<std::shared_ptr<const RoutingTable>>(kRciShowIpRouteKey).value_or(nullptr);
}

void SetRciShowIpRoute(std::shared_ptr<const RoutingTable> table) {
  SetForCurrentRouter(kRciShowIpRouteKey, std::move(table));
}

}  // namespace mirelo::mirelocache
