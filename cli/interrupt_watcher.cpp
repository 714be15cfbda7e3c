#include "cli/interrupt_watcher.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

#include "cli/exit_status.h"

namespace mirelo::cli {
namespace {

// How often the watcher looks whether it should end.
constexpr timespec kWakeInterval{0, 200'000'000};

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  return set;
}

void WriteError(std::string_view text) {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

InterruptWatcher::InterruptWatcher() {
  const sigset_t interrupt = InterruptSet();
  pthread_sigmask(SIG_BLOCK, &interrupt, &previousMask_);
  thread_ = std::jthread([this](const std::stop_token& finished) { Watch(finished); });
}

InterruptWatcher::~InterruptWatcher() {
  thread_.request_stop();
  thread_.join();
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void InterruptWatcher::Watch(const std::stop_token& finished) {
  const sigset_t interrupt = InterruptSet();
  while (!finished.stop_requested()) {
    if (sigtimedwait(&interrupt, nullptr, &kWakeInterval) != SIGINT) continue;
    if (stop_.stop_requested()) {
      WriteError("\nmirelo: stopped at once\n");
      ::_exit(static_cast<int>(ExitStatus::Stopped));
    }
    WriteError("\nmirelo: stopping after the current request (Ctrl-C again to quit at once)\n");
    stop_.request_stop();
  }
}

}  // namespace mirelo::cli
