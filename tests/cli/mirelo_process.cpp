#include "tests/cli/mirelo_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mirelo").string();
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment(extra);
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string_view(*variable).starts_with("MIRELO_")) continue;
    environment.emplace_back(*variable);
  }
  return environment;
}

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
  std::vector<std::string> argv{ProgramPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = ChildEnvironment(environment);
  const std::string inputPath = files_.WriteFile("stdin", input);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (files_.Path() + "/stdout").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (files_.Path() + "/stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int failed = posix_spawn(&pid_, argv.front().c_str(), &actions, nullptr, NullTerminated(argv).data(),
                                 NullTerminated(envp).data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + argv.front());
}

MireloProcess::~MireloProcess() {
  if (ended_) return;
  Signal(SIGKILL);
  Wait();
}

void MireloProcess::Signal(int signal) const {
  kill(pid_, signal);
}

std::string MireloProcess::ErrorSoFar() const {
  return ReadFile(files_.Path() + "/stderr");
}

MireloRun MireloProcess::Wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  MireloRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(files_.Path() + "/stdout");
  run.err = ReadFile(files_.Path() + "/stderr");
  return run;
}

MireloRun RunMirelo(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    const std::string& input) {
  return MireloProcess(arguments, environment, input).Wait();
}

}  // namespace mirelo::testing
