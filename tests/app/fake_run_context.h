#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "shell/run_context.h"

namespace mireloui::testing {

// A run context that records what it is asked and answers dialogs with a preset result.
class FakeRunContext : public shell::RunContext {
 public:
  mirelo::Result<std::string> OpenFileDialog(const shell::FileDialogOptions& options) override {
    const std::scoped_lock lock(mutex_);
    dialogs.push_back(options);
    return dialogAnswer;
  }
  mirelo::Error BrowserOpenURL(const std::string& url) override {
    const std::scoped_lock lock(mutex_);
    openedUrls.push_back(url);
    return {};
  }
  void Quit() override { ++quits; }

  mirelo::Result<std::string> dialogAnswer;
  std::vector<shell::FileDialogOptions> dialogs;
  std::vector<std::string> openedUrls;
  std::atomic<int> quits{0};

 private:
  std::mutex mutex_;
};

}  // namespace mireloui::testing
