/*
 * Publishes the stop once: the time first, then the flag, then the wake-up.
 */
#include "shell/devserver/stop_latch.h"

namespace mireloui::shell::devserver {

void StopLatch::Set(Clock::time_point cutAt) {
  if (setting_.exchange(true)) return;
  cutAt_ = cutAt;
  // The release pairs with the acquire in IsSet(): whoever sees true also sees cutAt_.
  set_.store(true, std::memory_order_release);
  wakeUp_.Fire();
}

}  // namespace mireloui::shell::devserver
