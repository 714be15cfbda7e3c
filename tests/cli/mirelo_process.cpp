/*
 * Runs the mirelo program as a child process and collects its exit status, signal and output. Both
 * constructors lead to Start, which takes stdin from a file or a pseudo-terminal and sends stdout
 * and stderr to files in the object's temporary folder. Wait reaps the child and then reads those
 * files, so output of any size cannot block the program on a full pipe.
 */
#include "tests/cli/mirelo_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace mirelo::testing {
namespace {

std::string ProgramPath() {
  // Follows the link to the running test binary and expects the program in the same folder,
  // whatever the current directory is.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mirelo").string();
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment(extra);
  for (char** variable = environ; *variable != nullptr; ++variable) {
    // Settings from the tester's own shell must not reach the program. The wanted MIRELO_
    // variables are in extra, which was copied in before this filter.
    if (std::string_view(*variable).starts_with("MIRELO_")) continue;
    environment.emplace_back(*variable);
  }
  return environment;
}

// The pointers refer to the strings passed in, so those must outlive the result and stay
// unchanged. The closing null marks the end of the list for posix_spawn.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace

MireloProcess::MireloProcess(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment, const std::string& input) {
  // An empty input becomes an empty file, so the program reads end of input at once instead of
  // waiting.
  Start(arguments, environment, files_.WriteFile("stdin", input));
}

MireloProcess::MireloProcess(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment, OnTerminal) {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  Start(arguments, environment, ptsname(terminal_));
}

void MireloProcess::Start(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::string& inputPath) {
  std::vector<std::string> argv{ProgramPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = ChildEnvironment(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY | O_NOCTTY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (files_.Path() + "/stdout").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (files_.Path() + "/stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The program starts with the stop signals at their defaults, as from a terminal, even when the
  // tests run under a runner that ignores one (nohup): a signal ignored at its start stays ignored.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, number);
  posix_spawnattr_setsigdefault(&attributes, &stopSignals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // Both temporary pointer lists live until the end of this full expression, so they are valid
  // throughout the call. Failure comes back as the returned error number.
  const int failed = posix_spawn(&pid_, argv.front().c_str(), &actions, &attributes,
                                 NullTerminated(argv).data(), NullTerminated(envp).data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + argv.front());
}

MireloProcess::~MireloProcess() {
  // A test that ends early, for example on a failed assertion, leaves no running program and no
  // zombie behind.
  if (!ended_) {
    Signal(SIGKILL);
    Wait();
  }
  if (terminal_ >= 0) close(terminal_);
}

void MireloProcess::Signal(int signal) const {
  kill(pid_, signal);
}

void MireloProcess::Type(std::string_view keys) const {
  // A partial write counts as a failure too, so a test never goes on with half of its keys typed.
  if (write(terminal_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("cannot type on the pseudo-terminal");
  }
}

std::string MireloProcess::ErrorSoFar() const {
  return ReadFile(files_.Path() + "/stderr");
}

MireloRun MireloProcess::Wait() {
  int status = 0;
  // A signal that interrupts the wait is no result, so the wait starts again.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  MireloRun run;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // A child killed by SIGTERM (15) gets status 143 and signal 15. One that exits with 130 by
  // itself keeps signal 0, which lets tests tell the two endings apart.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + run.signal;
  run.out = ReadFile(files_.Path() + "/stdout");
  run.err = ReadFile(files_.Path() + "/stderr");
  return run;
}

MireloRun RunMirelo(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    const std::string& input) {
  // The temporary process lives until Wait has returned, so the output is read before its folder
  // goes away.
  return MireloProcess(arguments, environment, input).Wait();
}

}  // namespace mirelo::testing
