#pragma once

#include <atomic>
#include <chrono>

namespace mireloui::shell::devserver {

// The server's stop, as something a connection can wait on beside its socket: a descriptor that
// becomes readable once and stays so, and the time by which every connection must be gone.
class StopLatch {
 public:
  using Clock = std::chrono::steady_clock;

  StopLatch();
  ~StopLatch();
  StopLatch(const StopLatch&) = delete;
  StopLatch& operator=(const StopLatch&) = delete;

  // False when the descriptor could not be made.
  bool Ready() const { return descriptor_ >= 0; }
  // From any thread; the first call counts.
  void Set(Clock::time_point cutAt);
  bool IsSet() const { return set_.load(std::memory_order_acquire); }
  // Only once IsSet().
  Clock::time_point CutAt() const { return cutAt_; }
  // Readable once the latch is set.
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
  Clock::time_point cutAt_;
  std::atomic<bool> set_{false};
  std::atomic<bool> setting_{false};
};

}  // namespace mireloui::shell::devserver
