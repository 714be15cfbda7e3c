#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "mirelo/mirelospinner/spinner.h"
#include "mirelo/operation/progress.h"

namespace mirelo::mirelospinner {

struct ConsoleOptions {
  // Echo the router's messages about batch commands.
  bool printRouterMessages = false;
};

// The console lines of router operations on the console stream (mirelolog/console.h): a step is a
// start line and a "completed" or "failed" line with its elapsed time (on a terminal an animated
// spinner that the final line replaces), notes are sub-step lines, and colours follow the colour
// rule. Counts are not shown. Steps do not nest.
class ConsoleProgress final : public operation::ProgressSink {
 public:
  explicit ConsoleProgress(ConsoleOptions options = {}) : options_(options) {}

  void StepStarted(const operation::Step& step) override;
  void StepEnded(const operation::Step& step, std::chrono::milliseconds elapsed, const Error& error) override;
  void Noted(const operation::Note& note) override;
  void Counted(const operation::Count&) override {}

 private:
  ConsoleOptions options_;
  std::mutex mutex_;
  std::unique_ptr<Spinner> spinner_;
};

// A step's title as the console shows it, coloured by the colour rule.
std::string ConsoleTitle(const operation::Step& step);

}  // namespace mirelo::mirelospinner
