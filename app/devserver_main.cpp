// mireloui-devserver: the web mode. The same page and the same App as the desktop program, served
// over HTTP on loopback to a web browser instead of a window.
#include <fmt/format.h>

#include "app/app.h"
#include "app/app_methods.h"
#include "mirelo/platform/terminal.h"
#include "shell/devserver/devserver.h"
#include "version/version.h"

int main(int rawCount, char** rawValues) {
  const mirelo::platform::ConsoleSession console;
  mirelo::platform::Utf8Arguments arguments(rawCount, rawValues);
  const int argc = arguments.Count();
  char** argv = arguments.Values();
  if (mireloui::AsksForVersion(argc, argv)) {
    fmt::print("mireloui-devserver {}\n", mireloui::kVersion);
    return 0;
  }
  mireloui::App app;
  return mireloui::shell::devserver::RunDevServer(
      argc, argv, [&app](mireloui::shell::RunContext& ctx) { app.startup(&ctx); }, mireloui::BindApp(app),
      [&app](std::chrono::milliseconds within) { app.StopOperations(within); });
}
