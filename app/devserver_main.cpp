// mireloui-devserver: the web mode. The same page and the same App as the desktop program, served
// over HTTP on loopback to a web browser instead of a window.
#include "app/app.h"
#include "app/app_methods.h"
#include "shell/devserver/devserver.h"

int main(int argc, char** argv) {
  mireloui::App app;
  return mireloui::shell::devserver::RunDevServer(
      argc, argv, [&app](mireloui::shell::RunContext& ctx) { app.startup(&ctx); }, mireloui::BindApp(app));
}
