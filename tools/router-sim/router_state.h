#pragma once
// The router state behind one mutex: every reader and command runs with it held.

#include <mutex>
#include <utility>

#include "tools/router-sim/state_data.h"

namespace router_sim {

class RouterState {
 public:
  explicit RouterState(bool default_interfaces) { Reset(default_interfaces); }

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
    data_.version = DefaultVersion();
    if (default_interfaces) {
      for (const auto& config : DefaultInterfaces()) data_.Put(config);
    }
  }

 private:
  std::mutex mutex_;
  StateData data_;
};

}  // namespace router_sim
