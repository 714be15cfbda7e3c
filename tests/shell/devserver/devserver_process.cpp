/*
 * Starts a program as a child of the test, reads its two output streams through pipes, and signals
 * and reaps it. Error text goes through a buffer that ReadErrorLine cuts into lines; ReadBanner
 * takes the next of them, so it has to come before other reads of that stream. Wait and WaitAtMost
 * both record the end through Ended, and later calls return the stored status instead of reaping
 * again.
 */
#include "tests/shell/devserver/devserver_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace mireloui::testing {

namespace {

std::string ProgramPath(const std::string& program) {
  // /proc/self/exe is the running test, so the program is found beside it whatever the working
  // directory is.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
}

std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads until the descriptor's end of stream; false when nothing more came.
bool ReadSome(int descriptor, std::string& into) {
  char chunk[4096];
  const ssize_t got = read(descriptor, chunk, sizeof chunk);
  if (got <= 0) return false;
  into.append(chunk, static_cast<std::size_t>(got));
  return true;
}

}  // namespace

DevServerProcess::DevServerProcess(const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment, const std::string& program) {
  int output[2];
  int error[2];
  if (pipe(output) != 0 || pipe(error) != 0) throw std::runtime_error("cannot make pipes");
  std::vector<std::string> argv{ProgramPath(program)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp(environment);
  // The given variables stand ahead of the inherited ones because glibc's getenv returns the first
  // match: a given HOME wins over the test's own.
  for (char** variable = environ; *variable != nullptr; ++variable) envp.emplace_back(*variable);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, error[0]);
  const int failed = posix_spawn(&pid_, argv.front().c_str(), &actions, nullptr, NullTerminated(argv).data(),
                                 NullTerminated(envp).data());
  posix_spawn_file_actions_destroy(&actions);
  // With a write end still open in the parent, reading would never reach the end of the stream,
  // even after the child had ended.
  close(output[1]);
  close(error[1]);
  outputPipe_ = output[0];
  errorPipe_ = error[0];
  if (failed != 0) throw std::runtime_error("cannot start " + argv.front());
}

DevServerProcess::~DevServerProcess() {
  if (!ended_) {
    Signal(SIGKILL);
    Wait();
  }
  close(outputPipe_);
  close(errorPipe_);
}

bool DevServerProcess::ReadBanner() {
  banner = ReadErrorLine();
  static const std::regex kBanner(
      R"(mireloui-devserver: serving on http://([^/]+):(\d+)/(#token=(.+)| \(open it with #token= and the token you gave\)))");
  std::smatch parts;
  if (!std::regex_match(banner, parts, kBanner)) return false;
  port = std::stoi(parts[2]);
  // Group 4 is empty when the banner has its second form; one ending in ":4123/#token=ab" gives
  // port 4123 and token "ab".
  token = parts[4];
  return true;
}

std::string DevServerProcess::ReadErrorLine() {
  std::size_t newline;
  while ((newline = errorBuffer_.find('\n')) == std::string::npos) {
    if (!ReadSome(errorPipe_, errorBuffer_)) return std::exchange(errorBuffer_, "");
  }
  // Text after the newline stays for the next call: "a\nb" gives "a", then "b" once the stream
  // ends, then empty strings.
  std::string line = errorBuffer_.substr(0, newline);
  errorBuffer_.erase(0, newline + 1);
  return line;
}

void DevServerProcess::Signal(int signal) const {
  kill(pid_, signal);
}

int DevServerProcess::Wait() {
  if (!ended_) {
    int status = 0;
    waitpid(pid_, &status, 0);
    Ended(status);
  }
  return status_;
}

std::optional<int> DevServerProcess::WaitAtMost(std::chrono::milliseconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!ended_) {
    int status = 0;
    // The child is asked before the clock, so one that ended during the last sleep still counts as
    // ended in time.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      Ended(status);
    } else if (std::chrono::steady_clock::now() >= giveUp) {
      return std::nullopt;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return status_;
}

DevServerProcess::TimedEnd DevServerProcess::SignalAndTimeTheEnd(int signal,
                                                                 std::chrono::milliseconds limit) {
  const auto signalled = std::chrono::steady_clock::now();
  Signal(signal);
  TimedEnd end;
  end.status = WaitAtMost(limit);
  end.took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  // The time is already taken, so the kill does not add to it, and end.status stays empty although
  // Wait stores a status.
  if (!end.status) {
    Signal(SIGKILL);
    Wait();
  }
  return end;
}

void DevServerProcess::Ended(int waitStatus) {
  // A program ended by SIGTERM (15) gives 128 + 15 = 143.
  status_ = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  ended_ = true;
}

std::string DevServerProcess::Output() {
  std::string output;
  while (ReadSome(outputPipe_, output)) {
  }
  return output;
}

}  // namespace mireloui::testing
