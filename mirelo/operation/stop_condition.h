#pragma once

#include <chrono>
#include <stop_token>
#include <string_view>

#include "mirelo/errors/error.h"

namespace mirelo::operation {

// When an operation must end early: a stop asked for from outside, or a deadline. Cheap to copy; every
// copy sees the same stop request. The default condition never fires.
class StopCondition {
 public:
  using Clock = std::chrono::steady_clock;

  StopCondition() = default;
  explicit StopCondition(std::stop_token stop) : stop_(std::move(stop)) {}
  explicit StopCondition(Clock::time_point deadline) : deadline_(deadline) {}
  StopCondition(std::stop_token stop, Clock::time_point deadline)
      : stop_(std::move(stop)), deadline_(deadline) {}

  bool StopRequested() const { return stop_.stop_requested(); }
  bool Expired() const { return deadline_ != Clock::time_point::max() && Clock::now() >= deadline_; }
  bool Due() const { return StopRequested() || Expired(); }
  Clock::time_point Deadline() const { return deadline_; }
  const std::stop_token& Token() const { return stop_; }

  // Sleeps for the duration, waking at once when a stop is asked for or the deadline comes first.
  // False when the sleep was cut short.
  bool SleepFor(Clock::duration duration) const;

  // Empty while the operation may go on; otherwise why it may not, followed by what it had done.
  [[nodiscard]] Error Check(std::string_view done) const;

 private:
  std::stop_token stop_;
  Clock::time_point deadline_ = Clock::time_point::max();
};

}  // namespace mirelo::operation
