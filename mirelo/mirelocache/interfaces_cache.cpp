/*
 * Ties one fixed key and the interface list type to the router-tagged cache entries, so that
 * reading and writing agree on both.
 */
#include "mirelo/mirelocache/interfaces_cache.h"

#include "mirelo/mirelocache/cache.h"

namespace mirelo::mirelocache {

std::optional<mirelorestapimodels::RciShowInterfaces> GetRciShowInterfaces() {
  return GetForCurrentRouter<mirelorestapimodels::RciShowInterfaces>(kRciShowInterfacesKey);
}

void SetRciShowInterfaces(mirelorestapimodels::RciShowInterfaces interfaces) {
  SetForCurrentRouter(kRciShowInterfacesKey, std::move(interfaces));
}

}  // namespace mirelo::mirelocache
