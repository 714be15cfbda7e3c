#pragma once

#include <stop_token>
#include <thread>

#include "mirelo/platform/signals.h"

namespace mirelo::cli {

// Ctrl-C while a command runs: the first asks the operation to stop through its context (it ends
// between requests, cutting the one in flight, and reports what it had done); the second ends the
// program at once with status 130. The stop signals are taken by a thread of the watcher's own, so
// nothing runs inside a signal handler. Build it before any other thread starts.
class InterruptWatcher {
 public:
  InterruptWatcher();
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  std::stop_token Token() const { return stop_.get_token(); }

 private:
  void Watch(const std::stop_token& finished);

  const platform::StopSignals signals_;
  std::stop_source stop_;
  std::jthread thread_;
};

}  // namespace mirelo::cli
