#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "mirelo/operation/progress.h"

namespace mireloui {

// Forwards an operation's progress to the page as small JSON events (see docs/bridge.md): a step
// started or ended, commands sent of all, a note, each naming the router (its key) it belongs to.
// The page draws its progress bar from them; a page that does not listen loses nothing but the
// numbers.
class PageProgress final : public mirelo::operation::ProgressSink {
 public:
  PageProgress(std::string router, std::function<void(const std::string& eventJson)> post)
      : router_(std::move(router)), post_(std::move(post)) {}

  void StepStarted(const mirelo::operation::Step& step) override;
  void StepEnded(const mirelo::operation::Step& step, std::chrono::milliseconds elapsed,
                 const mirelo::Error& error) override;
  void Noted(const mirelo::operation::Note& note) override;
  void Counted(const mirelo::operation::Count& count) override;

 private:
  // The event with the router's member after its name.
  void Post(const char* event, nlohmann::ordered_json members) const;

  std::string router_;
  std::function<void(const std::string&)> post_;
};

}  // namespace mireloui
