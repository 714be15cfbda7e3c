#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/temp_directory.h"

namespace mirelo::testing {

// What a finished run of the program left behind.
struct MireloRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// The mirelo program (built beside the test) as a child process: standard input from the given text
// (a file, so never a terminal), standard output and error into files, the test's environment with
// the extra variables ("NAME=value") added and every MIRELO_ variable of the test's own removed.
class MireloProcess {
 public:
  MireloProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                const std::string& input = "");
  ~MireloProcess();
  MireloProcess(const MireloProcess&) = delete;
  MireloProcess& operator=(const MireloProcess&) = delete;

  void Signal(int signal) const;
  // Waits for the end and collects the outputs.
  MireloRun Wait();
  // What the program wrote to standard error so far.
  std::string ErrorSoFar() const;

 private:
  TempDirectory files_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Runs the program to its end.
MireloRun RunMirelo(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    const std::string& input = "");

}  // namespace mirelo::testing
