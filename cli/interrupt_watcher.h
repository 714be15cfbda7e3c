#pragma once

#include <signal.h>

#include <stop_token>
#include <thread>

namespace mirelo::cli {

// Ctrl-C while a command runs: the first asks the operation to stop through its context (it ends
// between requests, cutting the one in flight, and reports what it had done); the second ends the
// program at once with status 130. SIGINT is blocked in this thread and every thread started after
// the watcher, and taken by a thread of the watcher's own, so nothing runs inside a signal handler.
// Build it before any other thread starts.
class InterruptWatcher {
 public:
  InterruptWatcher();
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  std::stop_token Token() const { return stop_.get_token(); }

 private:
  void Watch(const std::stop_token& finished);

  std::stop_source stop_;
  sigset_t previousMask_{};
  std::jthread thread_;
};

}  // namespace mirelo::cli
