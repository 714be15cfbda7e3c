#pragma once
// Every request the router side received, and the number of TCP connections it accepted.

#include <atomic>
#include <mutex>
#include <vector>

#include "tools/router-sim/types.h"

namespace router_sim {

class RequestLog {
 public:
  void Record(RecordedRequest request);
  std::vector<RecordedRequest> Requests();
  size_t Count();
  void Clear();  // forgets the requests and resets the connection count

  void CountConnection() { connections_.fetch_add(1); }
  size_t Connections() const { return connections_.load(); }

 private:
  std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::atomic<size_t> connections_{0};
};

}  // namespace router_sim
