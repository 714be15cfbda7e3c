#pragma once

#include <memory>

namespace mireloui::shell::devserver {

// The web mode's end: SIGINT and SIGTERM (Ctrl-C, Ctrl-Break and a closing console on Windows) or the
// page's quit. While an object exists, those no longer end the process but wake Wait(). One object at
// a time. One implementation per operating system (stop_signal_posix.cpp, stop_signal_windows.cpp).
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // False when what carries the wake-up could not be made.
  bool Ready() const { return wake_ != nullptr; }
  // From any thread.
  void Request();
  // Blocks until a stop was requested or a signal arrived.
  void Wait();

 private:
  struct Wake;
  std::unique_ptr<Wake> wake_;
};

}  // namespace mireloui::shell::devserver
