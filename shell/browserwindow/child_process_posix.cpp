#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "shell/browserwindow/child_process.h"

extern char** environ;

namespace mireloui::shell::browserwindow {

namespace {

// A watcher thread learns of the end without collecting the process; the process is signalled only
// while it is known not to be collected, so a signal never reaches another process that took its id.
class PosixChildProcess final : public ChildProcess {
 public:
  explicit PosixChildProcess(pid_t pid) : pid_(pid), watcher_([this] { Watch(); }) {}

  ~PosixChildProcess() override {
    End(std::chrono::seconds(5));
    watcher_.join();
  }

  void WaitForEnd() override {
    std::unique_lock lock(mutex_);
    endedChanged_.wait(lock, [this] { return ended_; });
  }

  bool WaitForEndWithin(std::chrono::milliseconds within) override {
    std::unique_lock lock(mutex_);
    return endedChanged_.wait_for(lock, within, [this] { return ended_; });
  }

  void End(std::chrono::milliseconds within) override {
    SignalUnlessEnded(SIGTERM);
    if (WaitForEndWithin(within)) return;
    SignalUnlessEnded(SIGKILL);
    WaitForEnd();
  }

 private:
  void Watch() {
    siginfo_t info{};
    // WNOWAIT leaves the ended process uncollected until ended_ is set under the lock.
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    const std::lock_guard lock(mutex_);
    ::waitpid(pid_, nullptr, 0);
    ended_ = true;
    endedChanged_.notify_all();
  }

  void SignalUnlessEnded(int signal) {
    const std::lock_guard lock(mutex_);
    if (!ended_) ::kill(pid_, signal);
  }

  const pid_t pid_;
  std::mutex mutex_;
  std::condition_variable endedChanged_;
  bool ended_ = false;
  std::thread watcher_;
};

mirelo::Error StartError(const std::string& program, int error) {
  return mirelo::Error::Format("cannot start {}: {}", program, std::strerror(error));
}

// Between fork and exec only async-signal-safe calls. The program gets SIGTERM when the thread that
// started it ends, so it ends with this process however this one ends; it starts with no blocked or
// ignored signals and its standard input closed.
[[noreturn]] void RunInChild(const char* program, char* const* argv, pid_t parent, int report) {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &defaultAction, nullptr);
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && ::getppid() == parent) {
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0 && ::dup2(nothing, STDIN_FILENO) >= 0) ::execve(program, argv, environ);
  }
  const int error = errno;
  [[maybe_unused]] const ssize_t sent = ::write(report, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

mirelo::Result<std::unique_ptr<ChildProcess>> ChildProcess::Start(const std::string& program,
                                                                  const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int report[2] = {-1, -1};  // carries the reason when the program cannot be run
  if (::pipe2(report, O_CLOEXEC) != 0) return {nullptr, StartError(program, errno)};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    RunInChild(program.c_str(), argv.data(), parent, report[1]);
  }
  const int forkError = errno;
  ::close(report[1]);
  int childError = 0;
  ssize_t got = 0;
  while (pid > 0 && (got = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (pid < 0) return {nullptr, StartError(program, forkError)};
  if (got > 0) {
    ::waitpid(pid, nullptr, 0);
    return {nullptr, StartError(program, childError)};
  }
  return {std::make_unique<PosixChildProcess>(pid), {}};
}

}  // namespace mireloui::shell::browserwindow
