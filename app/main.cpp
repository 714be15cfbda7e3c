// mireloui: the desktop program. One window shows the page built into the program; the page calls
// the one bound object, App. With --browser-window the window is a browser's application window
// instead, on the web mode's server.
#include <fmt/format.h>

#include <cstdio>
#include <string_view>

#include "app/app.h"
#include "app/app_methods.h"
#include "app/browser_window_run.h"
#include "shell/window_shell.h"
#include "version/version.h"

int main(int argc, char** argv) {
  if (mireloui::AsksForVersion(argc, argv)) {
    fmt::print("mireloui {}\n", mireloui::kVersion);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--browser-window") {
    return mireloui::shell::RunWithDesktopDialogs(mireloui::RunInBrowserWindow);
  }
  mireloui::App app;
  mireloui::shell::WindowOptions options;
  options.title = "Mirelo GUI";
  options.applicationId = mireloui::kApplicationId;
  options.width = mireloui::kWindowWidth;
  options.height = mireloui::kWindowHeight;
  options.background = {102, 126, 234, 1};
  options.onStartup = [&app](mireloui::shell::RunContext& ctx) { app.startup(&ctx); };
  options.onClose = [&app] { app.StopOperations(); };
  options.bound = mireloui::BindApp(app);
  if (const mirelo::Error failure = mireloui::shell::RunWindow(options)) {
    fmt::print(stderr, "Error: {}\n", failure.Text());
  }
  return 0;
}
