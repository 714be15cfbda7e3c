/*
 * Turns the first stop signal into a request to stop and a second one into an immediate end. The
 * watcher's thread loops in Watch, which records the signal and requests the stop; the running
 * command sees these through Token and StoppedBy.
 */
#include "cli/interrupt_watcher.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/exit_status.h"

namespace mirelo::cli {
namespace {

using platform::StopSignal;

void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string_view StoppingNotice(StopSignal signal) {
  switch (signal) {
    case StopSignal::Interrupt:
      return "\nmirelo: stopping after the current request (Ctrl-C again to quit at once)\n";
    case StopSignal::Terminate:
      return "\nmirelo: asked to end: stopping after the current request\n";
    case StopSignal::HangUp:
      break;
  }
  return "\nmirelo: the terminal went away: stopping after the current request\n";
}

}  // namespace

// The thread uses the other members at once, so thread_ must stay declared last, after all of them
// are built.
InterruptWatcher::InterruptWatcher() : thread_([this] { Watch(); }) {}

InterruptWatcher::~InterruptWatcher() {
  // Release must come before join: it ends the wait in Watch, and without it join would block.
  signals_.Release();
  thread_.join();
}

std::optional<StopSignal> InterruptWatcher::StoppedBy() const {
  return stoppedBy_.load();
}

void InterruptWatcher::EndLikeTheStopSignal() const {
  const std::optional<StopSignal> signal = StoppedBy();
  if (signal && *signal != StopSignal::Interrupt) platform::EndBySignal(*signal);
}

void InterruptWatcher::EndAtOnce(StopSignal signal) {
  WriteError("\nmirelo: stopped at once\n");
  if (signal != StopSignal::Interrupt) platform::EndBySignal(signal);
  // _Exit runs no destructors or exit handlers, so nothing waits for the operation still in
  // progress.
  std::_Exit(static_cast<int>(ExitStatus::Stopped));
}

void InterruptWatcher::Watch() {
  while (const std::optional<StopSignal> signal = signals_.Wait()) {
    if (stop_.stop_requested()) EndAtOnce(*signal);
    WriteError(StoppingNotice(*signal));
    // Stored before the stop is requested, so code that sees the request also finds its signal.
    stoppedBy_.store(signal);
    stop_.request_stop();
  }
}

}  // namespace mirelo::cli
