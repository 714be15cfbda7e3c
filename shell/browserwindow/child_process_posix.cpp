#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

}  // namespace

mirelo::Result<std::unique_ptr<ChildProcess>> ChildProcess::Start(const std::string& program,
                                                                  const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int failure = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) {
    return {nullptr, mirelo::Error::Format("cannot start {}: {}", program, std::strerror(failure))};
  }
  return {std::make_unique<PosixChildProcess>(pid), {}};
}

}  // namespace mireloui::shell::browserwindow
