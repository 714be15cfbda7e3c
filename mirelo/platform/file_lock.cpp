/*
 * Waits for a file lock by polling TryLock, leaving the sleep between tries to the caller.
 */
#include "mirelo/platform/file_lock.h"

namespace mirelo::platform {
namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(100);

}  // namespace

Result<FileLock> FileLock::LockWithin(const std::string& path, std::chrono::milliseconds wait,
                                      const std::function<bool(std::chrono::milliseconds)>& pause) {
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  for (;;) {
    Result<FileLock> taken = TryLock(path);
    // The try comes before the clock, so a zero wait still gets one. The pause is not trimmed to
    // the time left: with quick tries, a wait of 250 ms ends at about 300 ms.
    if (taken.error || taken.value.Held() || std::chrono::steady_clock::now() >= giveUp) return taken;
    if (!pause(kRetryInterval)) return taken;
  }
}

}  // namespace mirelo::platform
