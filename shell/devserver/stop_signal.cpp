/*
 * Turns SIGINT, SIGTERM and Request() into a byte in a pipe, on which Wait() blocks. The handler
 * reaches the pipe through wakeDescriptor, so that is set before the handler is installed and
 * cleared after it is removed.
 */
#include "shell/devserver/stop_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace mireloui::shell::devserver {

namespace {

// The signal handler can only reach a global; writing one byte to a pipe is safe inside it.
std::atomic<int> wakeDescriptor{-1};

extern "C" void WakeOnSignal(int) {
  // The interrupted code may be about to read errno, which write can change.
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

StopSignal::StopSignal() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) == 0) {
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
  }
  wakeDescriptor = writeEnd_;
  HandleStopSignals(WakeOnSignal);
}

StopSignal::~StopSignal() {
  // The default actions return first, so a later signal does not write to a closed descriptor.
  HandleStopSignals(SIG_DFL);
  wakeDescriptor = -1;
  close(readEnd_);
  close(writeEnd_);
}

void StopSignal::Request() {
  const char byte = 'q';
  [[maybe_unused]] const auto written = write(writeEnd_, &byte, 1);
}

void StopSignal::Wait() {
  char byte = 0;
  // A signal can interrupt the read itself; the retry then picks up the byte its handler wrote.
  while (read(readEnd_, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace mireloui::shell::devserver
