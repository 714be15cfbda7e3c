#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/gtk/file_dialogs.h"
#include "shell/run_context.h"

namespace mireloui::shell::gtk {

// The run context of the window: its members are called on worker threads and do their GTK work
// on the main thread, waiting for the answer there.
class WindowRunContext : public RunContext {
 public:
  WindowRunContext(GtkWindow* window, std::function<void()> quit)
      : dialogs_(window), quit_(std::move(quit)) {}

  mirelo::Result<std::string> OpenFileDialog(const FileDialogOptions& options) override;
  mirelo::Error BrowserOpenURL(const std::string& url) override;
  void Quit() override;

  // Main thread: the window is closing, so open dialogs end as cancelled.
  void CloseDialogs() { dialogs_.CancelAll(); }

 private:
  FileDialogs dialogs_;
  std::function<void()> quit_;
};

}  // namespace mireloui::shell::gtk
