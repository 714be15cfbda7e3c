#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <stop_token>
#include <string_view>

#include "mirelo/errors/error.h"

namespace mirelo::operation {

// When an operation must end early: a stop asked for from outside, a cut, or a deadline. A stop lets
// a request the router may be applying run to its end (see Urgent); a cut, like the deadline, ends
// that request too and lets no other go out: it is how a program that is ending bounds the wait for a
// router gone silent. Cheap to copy; every copy sees the same requests. The default condition never
// fires.
class StopCondition {
 public:
  using Clock = std::chrono::steady_clock;

  StopCondition() = default;
  explicit StopCondition(std::stop_token stop) : stop_(std::move(stop)) {}
  explicit StopCondition(Clock::time_point deadline) : deadline_(deadline) {}
  StopCondition(std::stop_token stop, Clock::time_point deadline)
      : stop_(std::move(stop)), deadline_(deadline) {}
  StopCondition(std::stop_token stop, std::stop_token cut, Clock::time_point deadline)
      : stop_(std::move(stop)), cut_(std::move(cut)), deadline_(deadline) {}

  bool StopRequested() const { return stop_.stop_requested() || cut_.stop_requested(); }
  bool Expired() const { return deadline_ != Clock::time_point::max() && Clock::now() >= deadline_; }
  bool Due() const { return StopRequested() || Expired(); }
  Clock::time_point Deadline() const { return deadline_; }

  // The cut and the deadline alone: what may still end a request that a stop must not cut.
  StopCondition Urgent() const { return StopCondition(cut_, deadline_); }
  // The same condition with its deadline at `deadline` when that comes first.
  StopCondition NoLaterThan(Clock::time_point deadline) const {
    return StopCondition(stop_, cut_, std::min(deadline_, deadline));
  }

  // Sleeps for the duration, waking at once when a stop or a cut is asked for or the deadline comes
  // first. False when the sleep was cut short.
  bool SleepFor(Clock::duration duration) const;

  // Empty while the operation may go on; otherwise why it may not, followed by what it had done.
  [[nodiscard]] Error Check(std::string_view done) const;

 private:
  friend class StopWake;

  std::stop_token stop_;
  std::stop_token cut_;
  Clock::time_point deadline_ = Clock::time_point::max();
};

// While it lives, calls `wake` on the asking thread when the condition's stop or cut is asked for (at
// once, when one was asked for already): what ends a wait that no stop token reaches by itself, such
// as a wait on sockets. The waiter watches the deadline itself. Once the object is gone, `wake` is
// not running and is not called again.
class StopWake {
 public:
  StopWake(const StopCondition& condition, const std::function<void()>& wake)
      : onStop_(condition.stop_, wake), onCut_(condition.cut_, wake) {}

 private:
  std::stop_callback<std::function<void()>> onStop_;
  std::stop_callback<std::function<void()>> onCut_;
};

}  // namespace mirelo::operation
