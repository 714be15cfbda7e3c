/*
 * Receives SIGINT, SIGTERM and SIGHUP without handlers. The constructor blocks them and keeps the
 * thread's earlier mask, Wait takes a pending one with sigtimedwait, and the destructor puts the
 * mask back. EndBySignal restores a signal's default action and raises it, to end the process by
 * that signal.
 */
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "mirelo/platform/signals.h"

namespace mirelo::platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kSignals) sigaddset(&set, signal);
  return set;
}

int SignalNumber(StopSignal signal) {
  switch (signal) {
    case StopSignal::Interrupt:
      return SIGINT;
    case StopSignal::Terminate:
      return SIGTERM;
    case StopSignal::HangUp:
      break;
  }
  return SIGHUP;
}

std::optional<StopSignal> StopSignalOf(int number) {
  switch (number) {
    case SIGINT:
      return StopSignal::Interrupt;
    case SIGTERM:
      return StopSignal::Terminate;
    case SIGHUP:
      return StopSignal::HangUp;
    default:
      return std::nullopt;
  }
}

}  // namespace

struct StopSignals::Mask {
  sigset_t signals{};
};

StopSignals::StopSignals() : previous_(std::make_unique<Mask>()) {
  const sigset_t stop = StopSet();
  pthread_sigmask(SIG_BLOCK, &stop, &previous_->signals);
}

StopSignals::~StopSignals() {
  // A stop signal still pending is delivered here if the earlier mask lets it through.
  pthread_sigmask(SIG_SETMASK, &previous_->signals, nullptr);
}

std::optional<StopSignal> StopSignals::Wait(std::chrono::milliseconds timeout) const {
  const sigset_t stop = StopSet();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  // The nanoseconds must stay below one second, so whole seconds are taken out first: 1500 ms
  // becomes 1 s and 500000000 ns.
  const timespec wait{static_cast<time_t>(seconds.count()),
                      static_cast<long>(std::chrono::nanoseconds(timeout - seconds).count())};
  // A timeout gives -1, which maps to nothing; so does an interruption by another signal's
  // handler, and Wait then returns early.
  return StopSignalOf(sigtimedwait(&stop, nullptr, &wait));
}

void EndBySignal(StopSignal signal) {
  const int number = SignalNumber(signal);
  ::signal(number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  // Blocked in this thread (by StopSignals), the raised signal waits until it is let through here.
  ::raise(number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  // Only reached when the signal could not end the program: the status a shell gives it then.
  std::_Exit(128 + number);
}

}  // namespace mirelo::platform
