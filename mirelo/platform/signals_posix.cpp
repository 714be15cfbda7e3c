#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "mirelo/platform/signals.h"
#include "mirelo/platform/support_posix.h"

// The stop signals are caught by a handler that writes the signal's number to a pipe, and Wait reads
// it. A handler, unlike waiting for blocked signals, also takes a signal that lands on a thread a
// library started before the signals were blocked (the keyring's D-Bus threads), which would
// otherwise end the program there.
namespace mirelo::platform {
namespace {

constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};

// What Release writes: no signal has the number 0.
constexpr unsigned char kReleased = 0;

// The handler can only reach a global: the write end of the pipe of the StopSignals alive.
std::atomic<int> wakeEnd{-1};

extern "C" void WriteSignalNumber(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const auto written = ::write(wakeEnd.load(), &byte, 1);
  errno = saved;
}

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

// Lets the stop signals into the calling thread while it lives.
class SignalsLetIn {
 public:
  SignalsLetIn() {
    const sigset_t stop = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &stop, &previous_);
  }
  ~SignalsLetIn() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsLetIn(const SignalsLetIn&) = delete;
  SignalsLetIn& operator=(const SignalsLetIn&) = delete;

 private:
  sigset_t previous_{};
};

// Waits, with the stop signals let into this thread, until the descriptor has something to read.
// A signal handled meanwhile ends the wait early (EINTR), and the wait goes on until its byte is
// there. poll, unlike a plain read, is a wait during which ThreadSanitizer runs a handler at once.
bool WaitReadable(int descriptor) {
  const SignalsLetIn letIn;
  pollfd readable{.fd = descriptor, .events = POLLIN, .revents = 0};
  int ready = 0;
  while ((ready = ::poll(&readable, 1, -1)) < 0 && errno == EINTR) {
  }
  return ready == 1;
}

}  // namespace

struct StopSignals::State {
  State(int read, int write) : readEnd(read), writeEnd(write) {}

  Descriptor readEnd;
  Descriptor writeEnd;
  sigset_t previousMask{};
  std::array<struct sigaction, kSignals.size()> previousActions{};
};

StopSignals::StopSignals() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  state_ = std::make_unique<State>(ends[0], ends[1]);
  // A full pipe drops a signal rather than block the handler; Wait has one to take already.
  ::fcntl(state_->writeEnd.Get(), F_SETFL, O_NONBLOCK);
  wakeEnd = state_->writeEnd.Get();
  const sigset_t stop = StopSet();
  pthread_sigmask(SIG_BLOCK, &stop, &state_->previousMask);
  struct sigaction action {};
  action.sa_handler = WriteSignalNumber;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], nullptr, &state_->previousActions[i]);
    // A signal the program was started with ignored (under nohup, as a shell's background job) stays
    // ignored, as whoever started it asked.
    if (state_->previousActions[i].sa_handler == SIG_IGN) continue;
    sigaction(kSignals[i], &action, nullptr);
  }
}

StopSignals::~StopSignals() {
  if (!state_) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], &state_->previousActions[i], nullptr);
  }
  wakeEnd = -1;
  pthread_sigmask(SIG_SETMASK, &state_->previousMask, nullptr);
}

std::optional<StopSignal> StopSignals::Wait() const {
  if (!state_) return std::nullopt;
  if (!WaitReadable(state_->readEnd.Get())) return std::nullopt;
  unsigned char byte = kReleased;
  if (::read(state_->readEnd.Get(), &byte, 1) != 1) return std::nullopt;
  return StopSignalOf(byte);
}

void StopSignals::Release() const {
  if (!state_) return;
  [[maybe_unused]] const auto written = ::write(state_->writeEnd.Get(), &kReleased, 1);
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
