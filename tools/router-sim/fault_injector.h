#pragma once
// Faults that tests queue for the next requests; thread-safe.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/router-sim/types.h"

namespace router_sim {

class FaultInjector {
 public:
  void Add(const Fault& fault);
  void Clear();
  // The first queued fault matching the request, with one use taken from it; nothing while that fault
  // still lets requests through (its `after`).
  std::optional<Fault> Take(const std::string& method, const std::string& path);
  size_t Pending();

 private:
  std::mutex mutex_;
  std::vector<Fault> faults_;
};

}  // namespace router_sim
