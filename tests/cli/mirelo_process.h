#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_directory.h"

namespace mirelo::testing {

// What a finished run of the program left behind.
struct MireloRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  int signal = 0;   // the signal that ended it, or 0 when it exited
  std::string out;
  std::string err;
};

// The mirelo program (built beside the test) as a child process: standard input from the given text
// (a file, so never a terminal) or from a pseudo-terminal the test types into, standard output and
// error into files, the test's environment with the extra variables ("NAME=value") added and every
// MIRELO_ variable of the test's own removed.
class MireloProcess {
 public:
  MireloProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                const std::string& input = "");
  struct OnTerminal {};
  MireloProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                OnTerminal);
  ~MireloProcess();
  MireloProcess(const MireloProcess&) = delete;
  MireloProcess& operator=(const MireloProcess&) = delete;

  void Signal(int signal) const;
  // Keys typed on the terminal of a process started OnTerminal.
  void Type(std::string_view keys) const;
  // Waits for the end and collects the outputs.
  MireloRun Wait();
  // What the program wrote to standard error so far.
  std::string ErrorSoFar() const;

 private:
  void Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             const std::string& inputPath);

  TempDirectory files_;
  int terminal_ = -1;  // the pseudo-terminal's controlling side
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Runs the program to its end.
MireloRun RunMirelo(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    const std::string& input = "");

}  // namespace mirelo::testing
