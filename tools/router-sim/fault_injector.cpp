/*
 * Keeps the list of planned faults under one mutex; Take gives a request the first fault, in the
 * order of adding, whose method and path prefix match.
 */
#include "tools/router-sim/fault_injector.h"

namespace router_sim {

void FaultInjector::Add(const Fault& fault) {
  if (fault.count == 0) return;
  std::lock_guard lock(mutex_);
  faults_.push_back(fault);
}

void FaultInjector::Clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::optional<Fault> FaultInjector::Take(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (!it->method.empty() && it->method != method) continue;
    if (path.compare(0, it->path_prefix.size(), it->path_prefix) != 0) continue;
    if (it->after > 0) {
      // With after = 2, two matching requests pass and the third gets the fault. Faults further
      // down the list are not tried for a request that is let pass here.
      --it->after;
      return std::nullopt;
    }
    Fault taken = *it;
    // A negative count is not lowered, so such a fault stays until Clear.
    if (it->count > 0 && --it->count == 0) faults_.erase(it);
    return taken;
  }
  return std::nullopt;
}

size_t FaultInjector::Pending() {
  std::lock_guard lock(mutex_);
  return faults_.size();
}

}  // namespace router_sim
