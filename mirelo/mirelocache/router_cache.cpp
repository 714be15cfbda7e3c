/*
 * Guards the interface list, routes and runtime record with one mutex and returns copies made
 * under it. For routes only the pointer is copied.
 */
#include "mirelo/mirelocache/router_cache.h"

namespace mirelo::mirelocache {

std::optional<mirelorestapimodels::RciShowInterfaces> RouterCache::Interfaces() const {
  std::lock_guard lock(mutex_);
  return interfaces_;
}

void RouterCache::SetInterfaces(mirelorestapimodels::RciShowInterfaces interfaces) {
  std::lock_guard lock(mutex_);
  interfaces_ = std::move(interfaces);
}

std::shared_ptr<const RoutingTable> RouterCache::Routes() const {
  std::lock_guard lock(mutex_);
  return routes_;
}

void RouterCache::SetRoutes(std::shared_ptr<const RoutingTable> table) {
  std::lock_guard lock(mutex_);
  routes_ = std::move(table);
}

config::Runtime RouterCache::Runtime() const {
  std::lock_guard lock(mutex_);
  return runtime_;
}

void RouterCache::UpdateRuntime(const std::function<void(config::Runtime&)>& change) {
  std::lock_guard lock(mutex_);
  // Runs with the lock held, so the change must not call back into this cache: the mutex is not
  // recursive.
  change(runtime_);
}

}  // namespace mirelo::mirelocache
