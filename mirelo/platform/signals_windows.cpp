#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "mirelo/platform/signals.h"
#include "mirelo/platform/support_windows.h"

// The console tells a program of Ctrl-C, Ctrl-Break and its window closing through a handler that the
// system calls on a thread of its own. The handler queues the request for StopSignals::Wait.
namespace mirelo::platform {
namespace {

struct Requests {
  std::mutex mutex;
  std::condition_variable arrived;
  std::condition_variable listeningEnded;
  std::deque<StopSignal> queue;
  bool listening = false;
  bool released = false;
};

Requests& TheRequests() {
  static Requests requests;
  return requests;
}

std::optional<StopSignal> StopSignalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return StopSignal::Interrupt;
    case CTRL_BREAK_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return StopSignal::Terminate;
    case CTRL_CLOSE_EVENT:
      return StopSignal::HangUp;
    default:
      return std::nullopt;
  }
}

// Ctrl-C and Ctrl-Break wait for the program to take them. A closing console, a log-off and a shut-down
// end the process as soon as the handler returns, so the handler holds on until the program has
// stopped listening; the system itself ends the wait after a few seconds.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  const std::optional<StopSignal> signal = StopSignalOf(event);
  if (!signal) return FALSE;
  Requests& requests = TheRequests();
  std::unique_lock lock(requests.mutex);
  if (!requests.listening) return FALSE;
  requests.queue.push_back(*signal);
  requests.arrived.notify_all();
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    requests.listeningEnded.wait(lock, [&requests] { return !requests.listening; });
  }
  return TRUE;
}

}  // namespace

struct StopSignals::State {};

StopSignals::StopSignals() {
  Requests& requests = TheRequests();
  {
    const std::scoped_lock lock(requests.mutex);
    requests.queue.clear();
    requests.listening = true;
    requests.released = false;
  }
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  Requests& requests = TheRequests();
  {
    const std::scoped_lock lock(requests.mutex);
    requests.listening = false;
  }
  requests.listeningEnded.notify_all();
}

std::optional<StopSignal> StopSignals::Wait() const {
  Requests& requests = TheRequests();
  std::unique_lock lock(requests.mutex);
  requests.arrived.wait(lock, [&requests] { return requests.released || !requests.queue.empty(); });
  if (requests.released) return std::nullopt;
  const StopSignal signal = requests.queue.front();
  requests.queue.pop_front();
  return signal;
}

void StopSignals::Release() const {
  Requests& requests = TheRequests();
  {
    const std::scoped_lock lock(requests.mutex);
    requests.released = true;
  }
  requests.arrived.notify_all();
}

void EndBySignal(StopSignal /*signal*/) {
  // The status Windows gives a console program that a control event ended, whichever it was.
  std::_Exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

}  // namespace mirelo::platform
