#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>

namespace mirelo::mirelorestapi {

// How long the router takes for one batch of commands, measured on the batches a session sent: the
// basis of a job's time estimate. Recent batches weigh more, since the router's load changes.
class BatchPace {
 public:
  void Record(std::chrono::steady_clock::duration batch) {
    const std::lock_guard lock(mutex_);
    const double millis = std::chrono::duration<double, std::milli>(batch).count();
    average_ = average_ ? *average_ * (1 - kWeight) + millis * kWeight : millis;
  }

  // None until a batch was measured.
  std::optional<std::chrono::milliseconds> Estimate(std::size_t batches) const {
    const std::lock_guard lock(mutex_);
    if (!average_) return std::nullopt;
    return std::chrono::milliseconds(static_cast<long long>(*average_ * static_cast<double>(batches)));
  }

 private:
  static constexpr double kWeight = 0.3;
  mutable std::mutex mutex_;
  std::optional<double> average_;
};

}  // namespace mirelo::mirelorestapi
