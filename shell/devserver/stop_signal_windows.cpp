#include <windows.h>

#include <atomic>

#include "shell/devserver/stop_signal.h"

// The console tells a program of Ctrl-C, Ctrl-Break and its window closing through a handler that the
// system calls on a thread of its own; the handler sets the event that Wait() waits on.
namespace mireloui::shell::devserver {

namespace {

std::atomic<HANDLE> wakeEvent{nullptr};

BOOL WINAPI WakeOnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      ::SetEvent(wakeEvent.load());
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// A manual-reset event: once set, every later Wait() returns at once.
struct StopSignal::Wake {
  HANDLE event;
};

StopSignal::StopSignal() {
  const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) return;
  wake_ = std::make_unique<Wake>(Wake{event});
  wakeEvent = event;
  ::SetConsoleCtrlHandler(WakeOnConsoleEvent, TRUE);
}

StopSignal::~StopSignal() {
  if (!wake_) return;
  ::SetConsoleCtrlHandler(WakeOnConsoleEvent, FALSE);
  wakeEvent = nullptr;
  ::CloseHandle(wake_->event);
}

void StopSignal::Request() {
  ::SetEvent(wake_->event);
}

void StopSignal::Wait() {
  ::WaitForSingleObject(wake_->event, INFINITE);
}

}  // namespace mireloui::shell::devserver
