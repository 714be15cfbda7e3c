#include "shell/devserver/stop_latch.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace mireloui::shell::devserver {

StopLatch::StopLatch() : descriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopLatch::~StopLatch() {
  if (descriptor_ >= 0) close(descriptor_);
}

void StopLatch::Set(Clock::time_point cutAt) {
  if (setting_.exchange(true)) return;
  cutAt_ = cutAt;
  set_.store(true, std::memory_order_release);
  // Nobody reads the counter, so the descriptor stays readable for every later wait.
  [[maybe_unused]] const auto written = eventfd_write(descriptor_, 1);
}

}  // namespace mireloui::shell::devserver
