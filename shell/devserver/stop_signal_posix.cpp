#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "shell/devserver/stop_signal.h"

namespace mireloui::shell::devserver {

namespace {

// The signal handler can only reach a global; writing one byte to a pipe is safe inside it.
std::atomic<int> wakeDescriptor{-1};

extern "C" void WakeOnSignal(int) {
  const int saved = errno;
  const char byte = 's';
  [[maybe_unused]] const auto written = write(wakeDescriptor.load(), &byte, 1);
  errno = saved;
}

void HandleStopSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

// A pipe: the signal handler and Request() write to it, Wait() reads.
struct StopSignal::Wake {
  int readEnd;
  int writeEnd;
};

StopSignal::StopSignal() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  wake_ = std::make_unique<Wake>(Wake{ends[0], ends[1]});
  wakeDescriptor = wake_->writeEnd;
  HandleStopSignals(WakeOnSignal);
}

StopSignal::~StopSignal() {
  if (!wake_) return;
  HandleStopSignals(SIG_DFL);
  wakeDescriptor = -1;
  close(wake_->readEnd);
  close(wake_->writeEnd);
}

void StopSignal::Request() {
  const char byte = 'q';
  [[maybe_unused]] const auto written = write(wake_->writeEnd, &byte, 1);
}

void StopSignal::Wait() {
  char byte = 0;
  while (read(wake_->readEnd, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace mireloui::shell::devserver
