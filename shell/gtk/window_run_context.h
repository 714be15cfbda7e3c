#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/gtk/file_dialogs.h"
#include "shell/run_context.h"

namespace mireloui::shell::gtk {

// The run context of the window: its members are called on worker threads and do their GTK work
// on the main thread, waiting for the answer there.
class WindowRunContext : public RunContext {
 public:
  WindowRunContext(GtkWindow* window, WebKitWebView* view, std::function<void()> quit)
      : dialogs_(window), view_(view), quit_(std::move(quit)) {}

  mirelo::Result<std::string> OpenFileDialog(const FileDialogOptions& options) override;
  mirelo::Error BrowserOpenURL(const std::string& url) override;
  void Quit() override;
  // Calls the page's window.__mireloEvent with the event, when the page has installed one.
  void PostEvent(const std::string& eventJson) override;

  // Main thread: the window is closing, so open dialogs end as cancelled.
  void CloseDialogs() { dialogs_.CancelAll(); }

 private:
  FileDialogs dialogs_;
  WebKitWebView* view_;
  std::function<void()> quit_;
};

}  // namespace mireloui::shell::gtk
