#pragma once
// The router state behind one mutex: every reader and command runs with it held.

#include <mutex>
#include <string>
#include <utility>

#include "tools/router-sim/state_data.h"

namespace router_sim {

class RouterState {
 public:
  // A fresh router, and every Reset() after, runs `release` and shows asc values as numbers when asked.
  RouterState(bool default_interfaces, std::string release, bool asc_numbers)
      : release_(std::move(release)), asc_numbers_(asc_numbers) {
    Reset(default_interfaces);
  }

  // Runs `f(StateData&)` under the lock, with connect delays settled first.
  template <typename F>
  auto With(F&& f) {
    std::lock_guard lock(mutex_);
    data_.Settle(Clock::now());
    return std::forward<F>(f)(data_);
  }

  void Reset(bool default_interfaces) {
    std::lock_guard lock(mutex_);
    data_ = StateData{};
    data_.version = DefaultVersion(release_);
    data_.asc_as_numbers = asc_numbers_;
    if (default_interfaces) {
      for (const auto& config : DefaultInterfaces()) data_.Put(config);
    }
  }

 private:
  const std::string release_;
  const bool asc_numbers_;
  std::mutex mutex_;
  StateData data_;
};

}  // namespace router_sim
