#include "mirelo/mirelocache/ip_route_cache.h"

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelocache/cache.h"

namespace mirelo::mirelocache {
namespace {

using StoredTable = OwnedEntry<std::shared_ptr<const RoutingTable>>;

}  // namespace

std::shared_ptr<const RoutingTable> GetRciShowIpRoute() {
  const std::optional<StoredTable> stored = GetTyped<StoredTable>(kRciShowIpRouteKey);
  if (!stored || stored->owner != config::SettingsIdentity()) return nullptr;
  return stored->value;
}

void SetRciShowIpRoute(std::shared_ptr<const RoutingTable> table) {
  Instance().Set(kRciShowIpRouteKey, StoredTable{config::SettingsIdentity(), std::move(table)});
}

}  // namespace mirelo::mirelocache
