#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "mirelo/errors/error.h"

namespace mireloui::shell::browserwindow {

// A program this one started, watched until it ends. It ends with this process too, however this
// one ends (on POSIX, when the thread that started it ends). One implementation per operating system
// (child_process_posix.cpp, ...). Destroying the object ends the program as End() does.
class ChildProcess {
 public:
  // Starts `program` with the arguments; its standard input is closed, its output goes where ours goes.
  [[nodiscard]] static mirelo::Result<std::unique_ptr<ChildProcess>> Start(
      const std::string& program, const std::vector<std::string>& arguments);
  virtual ~ChildProcess() = default;

  // Blocks until the program has ended.
  virtual void WaitForEnd() = 0;
  // Waits at most `within` for the program to end; true when it has.
  virtual bool WaitForEndWithin(std::chrono::milliseconds within) = 0;
  // Asks the program to end, and ends it outright when it has not within `within`. Returns once it has
  // ended. From any thread.
  virtual void End(std::chrono::milliseconds within) = 0;
};

}  // namespace mireloui::shell::browserwindow
