#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace mirelo::platform {

// Requests from outside to end the program: Ctrl-C, a termination request (a service manager's stop,
// kill), and the terminal going away (hang-up, a closed console window).
enum class StopSignal { Interrupt, Terminate, HangUp };

// While the object lives, the stop signals do not end the program but wait to be taken by Wait. On
// POSIX they are blocked in the thread that builds the object and in every thread started after it:
// build it before any other thread starts.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The next stop signal, waiting at most `timeout` for one; nothing when none came.
  std::optional<StopSignal> Wait(std::chrono::milliseconds timeout) const;

 private:
  struct Mask;
  std::unique_ptr<Mask> previous_;
};

// Ends the program the way the signal ends it when nobody catches it, so that a shell or a service
// manager sees a program ended by that signal.
[[noreturn]] void EndBySignal(StopSignal signal);

}  // namespace mirelo::platform
