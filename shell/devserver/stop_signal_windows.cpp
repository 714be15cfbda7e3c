#include <windows.h>

#include <atomic>

#include "shell/devserver/stop_signal.h"

// The console tells a program of Ctrl-C, Ctrl-Break and its window closing through a handler that the
// system calls on a thread of its own; the handler sets the event that Wait() waits on.
namespace mireloui::shell::devserver {

namespace {

// The event to set, and one that is set once the program has stopped listening.
std::atomic<HANDLE> wakeEvent{nullptr};
std::atomic<HANDLE> releasedEvent{nullptr};

BOOL WINAPI WakeOnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ::SetEvent(wakeEvent.load());
      return TRUE;
    case CTRL_CLOSE_EVENT:
      // The process ends as soon as the handler returns: it holds on until the program has stopped,
      // and the system itself ends the wait after a few seconds.
      ::SetEvent(wakeEvent.load());
      ::WaitForSingleObject(releasedEvent.load(), INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Manual-reset events: once set, every later wait returns at once.
struct StopSignal::Wake {
  HANDLE event;
  HANDLE released;
};

StopSignal::StopSignal() {
  const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE released = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr || released == nullptr) {
    if (event != nullptr) ::CloseHandle(event);
    if (released != nullptr) ::CloseHandle(released);
    return;
  }
  wake_ = std::make_unique<Wake>(Wake{event, released});
  wakeEvent = event;
  releasedEvent = released;
  ::SetConsoleCtrlHandler(WakeOnConsoleEvent, TRUE);
}

// A handler still holding a closing console lets go here: the program has stopped.
StopSignal::~StopSignal() {
  if (!wake_) return;
  ::SetConsoleCtrlHandler(WakeOnConsoleEvent, FALSE);
  ::SetEvent(wake_->released);
  wakeEvent = nullptr;
  releasedEvent = nullptr;
  ::CloseHandle(wake_->event);
  ::CloseHandle(wake_->released);
}

void StopSignal::Request() {
  ::SetEvent(wake_->event);
}

void StopSignal::Wait() {
  ::WaitForSingleObject(wake_->event, INFINITE);
}

}  // namespace mireloui::shell::devserver
