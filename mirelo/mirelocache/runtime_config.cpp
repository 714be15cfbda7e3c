/*
 * Fetches the shared record or makes a new one, and lets callers change it in place.
 */
#include "mirelo/mirelocache/runtime_config.h"

#include "mirelo/mirelocache/cache.h"

namespace mirelo::mirelocache {

std::shared_ptr<config::Runtime> GetRuntimeConfig() {
  auto cached = GetTyped<std::shared_ptr<config::Runtime>>(kRuntimeConfigKey);
  return cached ? *cached : std::make_shared<config::Runtime>();
}

void UpdateRuntimeConfig(const std::function<void(config::Runtime&)>& change) {
  std::shared_ptr<config::Runtime> runtime = GetRuntimeConfig();
  change(*runtime);
  // Matters when the record was just made; otherwise it stores the same pointer again.
  Instance().Set(kRuntimeConfigKey, runtime);
}

}  // namespace mirelo::mirelocache
