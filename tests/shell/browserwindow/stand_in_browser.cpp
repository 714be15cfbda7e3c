// A stand-in for the browser that shows the program window. It records its arguments, loads the
// address it is given as --app=... (following a start page and trading the ticket for the cookie as a
// browser would), and then stays until it is asked to end (SIGTERM: the program closes its window) or
// leaves (SIGUSR1: the user closed the browser). A start on a profile that another stand-in runs on
// hands over and ends, as the browser does. With STAND_IN_DEAF set it does not end when asked (only
// SIGUSR1 or SIGKILL end it), as a browser that hangs; with STAND_IN_HOLD set it loads nothing until
// the file that names exists, as a browser slow to start. Every line of its record goes to the file
// named in STAND_IN_RECORD:
//   start PID ARGUMENTS...      handed-over      opened ADDRESS      exchange STATUS SET-COOKIE
//   page STATUS      asked-to-end      left
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/shell/browserwindow/stand_in_page.h"

namespace {

std::string recordPath;

void Record(const std::string& line) {
  const int file = ::open(recordPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (file < 0) std::exit(3);
  const std::string whole = line + "\n";
  const bool written = ::write(file, whole.data(), whole.size()) == static_cast<ssize_t>(whole.size());
  ::close(file);
  if (!written) std::exit(3);
}

// The first process on a profile keeps a lock in it; a later one finds it held.
bool FirstOnProfile(const std::string& profile) {
  ::mkdir(profile.c_str(), 0700);
  const int lock = ::open((profile + "/stand-in.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;  // kept open until the process ends
}

// With STAND_IN_HOLD: waits until its file exists; false when the stand-in was ended meanwhile.
bool WaitForRelease(const sigset_t& ends) {
  const char* hold = std::getenv("STAND_IN_HOLD");
  const timespec pause{.tv_sec = 0, .tv_nsec = 20'000'000};
  while (hold != nullptr && ::access(hold, F_OK) != 0) {
    const int signal = sigtimedwait(&ends, nullptr, &pause);
    if (signal > 0) {
      Record(signal == SIGTERM ? "asked-to-end" : "left");
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("STAND_IN_RECORD");
  if (record == nullptr) return 2;
  recordPath = record;
  sigset_t ends;
  sigemptyset(&ends);
  sigaddset(&ends, SIGTERM);
  sigaddset(&ends, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &ends, nullptr);

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string line = "start " + std::to_string(::getpid());
  for (const std::string& argument : arguments) line += " " + argument;
  Record(line);
  if (!FirstOnProfile(mireloui::testing::OptionValue(arguments, "--user-data-dir="))) {
    Record("handed-over");
    return 0;
  }
  if (!WaitForRelease(ends)) return 0;
  mireloui::testing::LoadPage(mireloui::testing::OptionValue(arguments, "--app="), Record);
  sigset_t heard = ends;
  if (std::getenv("STAND_IN_DEAF") != nullptr) sigdelset(&heard, SIGTERM);  // stays blocked, never taken
  int signal = 0;
  sigwait(&heard, &signal);
  Record(signal == SIGTERM ? "asked-to-end" : "left");
  return 0;
}
