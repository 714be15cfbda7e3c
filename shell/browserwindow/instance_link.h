#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "mirelo/errors/error.h"

namespace mireloui::shell::browserwindow {

// How a second start finds the running program: the first holds a lock in the window folder and
// listens there for the user's own later starts (a Unix socket on POSIX; on Windows a named pipe for
// the user alone, whose server a later start checks is the user's); a later start asks it to show its
// window and ends. One implementation per operating system
// (instance_link_posix.cpp, ...).
class InstanceLink {
 public:
  // Takes the lock when free. Nothing, with no error, when another program holds it.
  [[nodiscard]] static mirelo::Result<std::unique_ptr<InstanceLink>> Claim(const std::string& folder);
  // Asks the program that holds the lock to show its window, waiting at most `within` for its answer
  // (it may still be starting).
  [[nodiscard]] static mirelo::Error AskToShow(const std::string& folder, std::chrono::milliseconds within);

  virtual ~InstanceLink() = default;
  // Answers the asks of later starts on a thread of its own, calling `show` for each, until destroyed.
  // When later starts cannot reach it (on Windows, another program made the pipe first), it says so on
  // standard error and answers none; the lock is held all the same.
  virtual void Serve(std::function<mirelo::Error()> show) = 0;
};

}  // namespace mireloui::shell::browserwindow
