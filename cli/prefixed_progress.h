#pragma once

#include <mutex>
#include <string>

#include "mirelo/operation/progress.h"

namespace mirelo::cli {

// Progress lines of one router among several running at once, on standard error: each line starts
// with the router's name, and a shared mutex keeps the lines of different routers whole. A step is a
// start line and an end line; notes other than the router's model and firmware are left out.
class PrefixedProgress final : public operation::ProgressSink {
 public:
  PrefixedProgress(std::string prefix, std::mutex& output) : prefix_(std::move(prefix)), output_(output) {}

  void StepStarted(const operation::Step& step) override;
  void StepEnded(const operation::Step& step, std::chrono::milliseconds elapsed, const Error& error) override;
  void Noted(const operation::Note& note) override;
  void Counted(const operation::Count&) override {}

 private:
  void Write(const std::string& line);

  std::string prefix_;
  std::mutex& output_;
};

}  // namespace mirelo::cli
