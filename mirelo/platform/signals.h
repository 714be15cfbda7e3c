#pragma once

#include <memory>
#include <optional>

namespace mirelo::platform {

// Requests from outside to end the program: Ctrl-C, a termination request (a service manager's stop,
// kill), and the terminal going away (hang-up, a closed console window).
enum class StopSignal { Interrupt, Terminate, HangUp };

// While the object lives, the stop signals do not end the program but wait to be taken by Wait,
// whichever thread the system hands them to, a thread a library started earlier included. On POSIX
// they are blocked in the thread that builds the object and in every thread started after it, so
// that only the waiting thread is interrupted by them. One object at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The next stop signal, waiting as long as it takes; nothing once Release was called (or when
  // the system gave nothing to wait with: the signals then keep their default action).
  std::optional<StopSignal> Wait() const;
  // From any thread: the Wait in progress, or the next one, returns nothing at once.
  void Release() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Ends the program the way the signal ends it when nobody catches it, so that a shell or a service
// manager sees a program ended by that signal.
[[noreturn]] void EndBySignal(StopSignal signal);

}  // namespace mirelo::platform
