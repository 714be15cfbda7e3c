#pragma once

namespace mireloui::shell::devserver {

// The web mode's end: SIGINT, SIGTERM or the page's quit. While an object exists, those signals
// no longer end the process but wake Wait(). One object at a time.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // False when the pipe that carries the wake-up could not be made.
  bool Ready() const { return readEnd_ >= 0; }
  // From any thread.
  void Request();
  // Blocks until a stop was requested or a signal arrived.
  void Wait();

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

}  // namespace mireloui::shell::devserver
