// mireloui on Windows: the program window is a browser's application window (Edge, else Chrome, else a
// tab of the default browser) on the web mode's server on loopback. A GUI program, so no console window
// opens; started from a console, it writes its progress lines there.
#include <fmt/format.h>
#include <windows.h>

#include <cstdio>

#include "app/browser_window_run.h"
#include "mirelo/platform/terminal.h"
#include "shell/window_shell.h"
#include "version/version.h"

namespace {

// A GUI program gets no console. When its starter left it no output either, the console of the
// program that started it (cmd.exe, PowerShell) takes the output, if it has one.
void WriteToStartersConsole() {
  const HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
  if (errors != nullptr && errors != INVALID_HANDLE_VALUE) return;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  [[maybe_unused]] FILE* output = std::freopen("CONOUT$", "w", stdout);
  [[maybe_unused]] FILE* error = std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

int main(int rawCount, char** rawValues) {
  WriteToStartersConsole();
  const mirelo::platform::ConsoleSession console;
  mirelo::platform::Utf8Arguments arguments(rawCount, rawValues);
  if (mireloui::AsksForVersion(arguments.Count(), arguments.Values())) {
    fmt::print("mireloui {}\n", mireloui::kVersion);
    return 0;
  }
  return mireloui::shell::RunWithDesktopDialogs(mireloui::RunInBrowserWindow);
}
