/*
 * Ties an App to the browser window's options and runs it. On stop, open dialogs are closed first,
 * where the desktop can do that, and then operations are stopped within the time the window shell
 * allows.
 */
#include "app/browser_window_run.h"

#include "app/app.h"
#include "app/app_methods.h"
#include "shell/browserwindow/browser_window.h"

namespace mireloui {

int RunInBrowserWindow(const shell::DesktopDialogs& dialogs) {
  App app;
  shell::browserwindow::BrowserWindowOptions options;
  options.size = {kWindowWidth, kWindowHeight};
  options.onStartup = [&app](shell::RunContext& ctx) { app.startup(&ctx); };
  options.onStop = [&app, &dialogs](std::chrono::milliseconds within) {
    if (dialogs.closeAll) dialogs.closeAll();
    app.StopOperations(within);
  };
  options.bound = BindApp(app);
  options.openFileDialog = dialogs.openFile;
  options.showFailure = dialogs.showFailure;
  return shell::browserwindow::RunBrowserWindow(options);
}

}  // namespace mireloui
