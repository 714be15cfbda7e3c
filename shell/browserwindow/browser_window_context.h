#pragma once

#include <string>

#include "shell/devserver/event_stream.h"
#include "shell/devserver/stop_signal.h"
#include "shell/run_context.h"

namespace mireloui::shell::browserwindow {

// The run context of the browser window: addresses open in the user's default browser, quitting ends
// the run (and with it the browser), events go to the page's streams. The page in a browser has no
// native file dialog to ask for.
class BrowserWindowContext : public RunContext {
 public:
  BrowserWindowContext(devserver::StopSignal& stop, devserver::EventStream& events)
      : stop_(stop), events_(events) {}

  mirelo::Result<std::string> OpenFileDialog(const FileDialogOptions& options) override;
  mirelo::Error BrowserOpenURL(const std::string& url) override;
  void Quit() override { stop_.Request(); }
  void PostEvent(const std::string& eventJson) override { events_.Publish(eventJson); }

 private:
  devserver::StopSignal& stop_;
  devserver::EventStream& events_;
};

}  // namespace mireloui::shell::browserwindow
