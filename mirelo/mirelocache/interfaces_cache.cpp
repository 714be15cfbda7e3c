#include "mirelo/mirelocache/interfaces_cache.h"

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelocache/cache.h"

namespace mirelo::mirelocache {

using StoredInterfaces = OwnedEntry<mirelorestapimodels::RciShowInterfaces>;

std::optional<mirelorestapimodels::RciShowInterfaces> GetRciShowInterfaces() {
  std::optional<StoredInterfaces> stored = GetTyped<StoredInterfaces>(kRciShowInterfacesKey);
  if (!stored || stored->owner != config::SettingsIdentity()) return std::nullopt;
  return std::move(stored->value);
}

void SetRciShowInterfaces(mirelorestapimodels::RciShowInterfaces interfaces) {
  Instance().Set(kRciShowInterfacesKey, StoredInterfaces{config::SettingsIdentity(), std::move(interfaces)});
}

}  // namespace mirelo::mirelocache
