#pragma once

#include <string>

#include "shell/devserver/dialog_answers.h"
#include "shell/devserver/event_stream.h"
#include "shell/devserver/stop_signal.h"
#include "shell/run_context.h"

namespace mireloui::shell::devserver {

// The run context without a window: dialogs take their answers from the answers file, opening an
// address is only reported on stderr, and quitting stops the server.
class WebModeContext : public RunContext {
 public:
  WebModeContext(DialogAnswers& answers, StopSignal& stop, EventStream& events)
      : answers_(answers), stop_(stop), events_(events) {}

  mirelo::Result<std::string> OpenFileDialog(const FileDialogOptions& options) override;
  mirelo::Error BrowserOpenURL(const std::string& url) override;
  void Quit() override;
  // Published to the page's event streams.
  void PostEvent(const std::string& eventJson) override { events_.Publish(eventJson); }

 private:
  DialogAnswers& answers_;
  StopSignal& stop_;
  EventStream& events_;
};

}  // namespace mireloui::shell::devserver
