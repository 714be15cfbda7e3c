#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/dispatcher.h"
#include "shell/gtk/bridge.h"
#include "shell/gtk/owned.h"
#include "shell/gtk/window_run_context.h"
#include "shell/window_shell.h"

namespace mireloui::shell::gtk {

// The program's one window: a web view showing the embedded page, with the bridge to the bound
// object. Built, run and closed on the main thread.
class MainWindow {
 public:
  explicit MainWindow(const WindowOptions& options);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  RunContext& Context() { return context_; }
  // Loads the page and runs until the window is closed or the page quits; then answers the calls
  // still running and hides the window.
  void Run();

 private:
  void Quit();
  static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static void OnViewClose(WebKitWebView*, gpointer self);

  Owned<GMainLoop, g_main_loop_unref> loop_;
  GtkWindow* window_;  // destroyed, not unreferenced: GTK owns its top-level windows
  OwnedObject<WebKitWebContext> webContext_;
  WebKitWebView* view_;
  WindowRunContext context_;
  Dispatcher dispatcher_;
  Bridge bridge_;
};

}  // namespace mireloui::shell::gtk
