#pragma once

#include <atomic>
#include <optional>
#include <stop_token>
#include <thread>

#include "mirelo/platform/signals.h"

namespace mirelo::cli {

// The stop signals while a command runs. The first one, Ctrl-C as well as a termination request or
// a hang-up, asks the operation to stop through its context: it ends after the batch in flight,
// saves what was applied and reports it. A second one ends the program at once: Ctrl-C with status
// 130, the others by their own signal. The stop signals are taken by a thread of the watcher's own,
// so nothing but a write to a pipe runs inside a signal handler; the thread sleeps until a signal
// comes or the watcher goes, and the watcher goes at once.
class InterruptWatcher {
 public:
  InterruptWatcher();
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  std::stop_token Token() const { return stop_.get_token(); }

  // The signal that asked the operation to stop, if one did.
  std::optional<platform::StopSignal> StoppedBy() const;

  // After a stop asked by a termination request or a hang-up, ends the program by that signal, so
  // that a shell or a service manager sees the stop it asked for; otherwise returns.
  void EndLikeTheStopSignal() const;

 private:
  void Watch();
  [[noreturn]] static void EndAtOnce(platform::StopSignal signal);

  const platform::StopSignals signals_;
  std::stop_source stop_;
  std::atomic<std::optional<platform::StopSignal>> stoppedBy_;
  std::thread thread_;
};

}  // namespace mirelo::cli
