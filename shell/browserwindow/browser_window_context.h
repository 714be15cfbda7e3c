#pragma once

#include <functional>
#include <string>

#include "shell/devserver/event_stream.h"
#include "shell/devserver/stop_signal.h"
#include "shell/run_context.h"

namespace mireloui::shell::browserwindow {

// The run context of the browser window: file dialogs come from the desktop when it has them,
// addresses open in the user's default browser, quitting ends the run (and with it the browser),
// events go to the page's streams.
class BrowserWindowContext : public RunContext {
 public:
  using FileDialog = std::function<mirelo::Result<std::string>(const FileDialogOptions&)>;

  BrowserWindowContext(FileDialog openFileDialog, devserver::StopSignal& stop, devserver::EventStream& events)
      : openFileDialog_(std::move(openFileDialog)), stop_(stop), events_(events) {}

  mirelo::Result<std::string> OpenFileDialog(const FileDialogOptions& options) override;
  mirelo::Error BrowserOpenURL(const std::string& url) override;
  void Quit() override { stop_.Request(); }
  void PostEvent(const std::string& eventJson) override { events_.Publish(eventJson); }

 private:
  FileDialog openFileDialog_;
  devserver::StopSignal& stop_;
  devserver::EventStream& events_;
};

}  // namespace mireloui::shell::browserwindow
