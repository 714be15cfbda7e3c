#pragma once

#include <functional>
#include <string>

#include "mirelo/operation/progress.h"

namespace mireloui {

// Forwards an operation's progress to the page as small JSON events (see docs/bridge.md): a step
// started or ended, commands sent of all, a note. The page draws its progress bar from them; a page
// that does not listen loses nothing but the numbers.
class PageProgress final : public mirelo::operation::ProgressSink {
 public:
  explicit PageProgress(std::function<void(const std::string& eventJson)> post) : post_(std::move(post)) {}

  void StepStarted(const mirelo::operation::Step& step) override;
  void StepEnded(const mirelo::operation::Step& step, std::chrono::milliseconds elapsed,
                 const mirelo::Error& error) override;
  void Noted(const mirelo::operation::Note& note) override;
  void Counted(const mirelo::operation::Count& count) override;

 private:
  std::function<void(const std::string&)> post_;
};

}  // namespace mireloui
