// mireloui: the desktop program. One window shows the page built into the program; the page calls
// the one bound object, App.
#include <fmt/format.h>

#include <cstdio>

#include "app/app.h"
#include "app/app_methods.h"
#include "shell/window_shell.h"
#include "version/version.h"

int main(int argc, char** argv) {
  if (mireloui::AsksForVersion(argc, argv)) {
    fmt::print("mireloui {}\n", mireloui::kVersion);
    return 0;
  }
  mireloui::App app;
  mireloui::shell::WindowOptions options;
  options.title = "Mirelo GUI";
  options.applicationId = mireloui::kApplicationId;
  options.width = 800;
  options.height = 850;
  options.background = {102, 126, 234, 1};
  options.onStartup = [&app](mireloui::shell::RunContext& ctx) { app.startup(&ctx); };
  options.onClose = [&app] { app.StopOperations(); };
  options.bound = mireloui::BindApp(app);
  if (const mirelo::Error failure = mireloui::shell::RunWindow(options)) {
    fmt::print(stderr, "Error: {}\n", failure.Text());
  }
  return 0;
}
