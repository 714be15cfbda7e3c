#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mireloui::testing {

// mireloui-devserver, or another program built beside the test, running as a child process, its
// standard output and error streams read through pipes.
class DevServerProcess {
 public:
  // Starts the program with the arguments and the extra environment variables ("NAME=value").
  explicit DevServerProcess(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment = {},
                            const std::string& program = "mireloui-devserver");
  ~DevServerProcess();
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;

  // Reads the banner line and takes the port and the token it shows (none when the token was given)
  // from it; false when the line is not the banner.
  bool ReadBanner();
  // The next line of the error stream without its newline; empty at the end of the stream.
  std::string ReadErrorLine();
  void Signal(int signal) const;
  // Waits for the program to end: its exit status, or 128 + the signal that ended it.
  int Wait();
  // The same, waiting at most `limit`: nothing when the program still runs then.
  std::optional<int> WaitAtMost(std::chrono::milliseconds limit);
  // Sends the signal and waits at most `limit` for the end, then kills a program that still runs:
  // its exit status when it ended in time, and the time from the signal to its end or the kill.
  struct TimedEnd {
    std::optional<int> status;
    std::chrono::milliseconds took{};
  };
  TimedEnd SignalAndTimeTheEnd(int signal, std::chrono::milliseconds limit);
  // Everything the program wrote to its output stream; once it has ended.
  std::string Output();

  std::string banner;
  int port = 0;
  std::string token;

 private:
  void Ended(int waitStatus);

  pid_t pid_ = -1;
  int outputPipe_ = -1;
  int errorPipe_ = -1;
  std::string errorBuffer_;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace mireloui::testing
