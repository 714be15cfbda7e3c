#pragma once

#include <atomic>
#include <chrono>

#include "shell/devserver/socket_calls.h"

namespace mireloui::shell::devserver {

// The server's stop, as something a connection can wait on beside its socket: a socket (or descriptor)
// that becomes readable once and stays so, and the time by which every connection must be gone.
class StopLatch {
 public:
  using Clock = std::chrono::steady_clock;

  // False when the wake-up could not be made.
  bool Ready() const { return wakeUp_.Ready(); }
  // From any thread; the first call counts.
  void Set(Clock::time_point cutAt);
  bool IsSet() const { return set_.load(std::memory_order_acquire); }
  // Only once IsSet().
  Clock::time_point CutAt() const { return cutAt_; }
  // Readable once the latch is set.
  socket_t Watched() const { return wakeUp_.Watched(); }

 private:
  WakeUp wakeUp_;
  Clock::time_point cutAt_;
  std::atomic<bool> set_{false};
  std::atomic<bool> setting_{false};
};

}  // namespace mireloui::shell::devserver
