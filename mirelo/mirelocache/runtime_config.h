#pragma once

#include <functional>
#include <memory>

#include "mirelo/config/runtime.h"

namespace mirelo::mirelocache {

inline constexpr const char* kRuntimeConfigKey = "runtime_config";

// The runtime record under "runtime_config" (shared: readers and the updater see the same record),
// or a new empty record, not stored, when there is none.
std::shared_ptr<config::Runtime> GetRuntimeConfig();

// Applies the change to the cached record (created when absent) and stores it.
void UpdateRuntimeConfig(const std::function<void(config::Runtime&)>& change);

}  // namespace mirelo::mirelocache
