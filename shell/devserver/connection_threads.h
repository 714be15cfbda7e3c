#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <semaphore>

#include "shell/task_runner.h"

namespace mireloui::shell::devserver {

// Starts a task on a thread of its own; throws std::system_error when no thread can be started.
using ThreadStarter = std::function<void(std::function<void()>)>;

// The web mode's connections: a thread for each, at most kMostConnections at once; the next one
// waits to be accepted until one ends. When no thread can be started, the connection is served on
// the accepting thread with ServedWithoutThread() set, so it is answered (503) instead of waiting.
// A progress stream lasts as long as its page is open, so it moves to a place of its own
// (TakeStreamPlace): open pages never keep calls out.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  static constexpr std::ptrdiff_t kMostConnections = 64;
  static constexpr std::ptrdiff_t kMostStreams = 64;

  // Without a starter, connections run on the threads of a TaskRunner of its own (a starter given
  // here keeps its threads itself: shutdown() waits only for the runner's).
  explicit ConnectionThreads(ThreadStarter start = {});

  void enqueue(std::function<void()> serve) override;
  // Waits for every connection started so far.
  void shutdown() override;

  // True on the accepting thread while it serves a connection that got no thread.
  static bool ServedWithoutThread();
  // On a connection's thread: gives its place back for a stream's place, which it keeps until the
  // connection ends. False when every stream place is taken, or the connection has no thread.
  static bool TakeStreamPlace();

 private:
  // Runs on the connection's own thread, then gives back the place it ends in.
  void Serve(const std::function<void()>& serve);

  std::counting_semaphore<kMostConnections> places_{kMostConnections};
  std::counting_semaphore<kMostStreams> streamPlaces_{kMostStreams};
  TaskRunner connections_;
  ThreadStarter start_;
};

}  // namespace mireloui::shell::devserver
