#include "cli/interrupt_watcher.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/exit_status.h"

namespace mirelo::cli {
namespace {

using platform::StopSignal;

// How often the watcher looks whether it should end.
constexpr std::chrono::milliseconds kWakeInterval(200);

void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

InterruptWatcher::InterruptWatcher()
    : thread_([this](const std::stop_token& finished) { Watch(finished); }) {}

InterruptWatcher::~InterruptWatcher() {
  thread_.request_stop();
  thread_.join();
}

void InterruptWatcher::Watch(const std::stop_token& finished) {
  while (!finished.stop_requested()) {
    const std::optional<StopSignal> signal = signals_.Wait(kWakeInterval);
    if (!signal) continue;
    if (*signal != StopSignal::Interrupt) platform::EndBySignal(*signal);
    if (stop_.stop_requested()) {
      WriteError("\nmirelo: stopped at once\n");
      std::_Exit(static_cast<int>(ExitStatus::Stopped));
    }
    WriteError("\nmirelo: stopping after the current request (Ctrl-C again to quit at once)\n");
    stop_.request_stop();
  }
}

}  // namespace mirelo::cli
