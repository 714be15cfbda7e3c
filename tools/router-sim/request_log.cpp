/*
 * Keeps requests in the order they were recorded, with one mutex guarding the list; the connection
 * count is atomic and needs no lock.
 */
#include "tools/router-sim/request_log.h"

#include <strings.h>

namespace router_sim {

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    // Names match without regard to case and the first match wins.
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return {};
}

void RequestLog::Record(RecordedRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestLog::Requests() {
  std::lock_guard lock(mutex_);
  // Returns a copy, so callers can read it while other threads keep recording.
  return requests_;
}

size_t RequestLog::Count() {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void RequestLog::Clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  connections_.store(0);
}

}  // namespace router_sim
