#pragma once

#include <chrono>
#include <functional>

#include "shell/browserwindow/browser_arguments.h"
#include "shell/devserver/session_gate.h"
#include "shell/method_table.h"
#include "shell/run_context.h"

namespace mireloui::shell::browserwindow {

struct BrowserWindowOptions {
  WindowSize size;
  // Called once the context exists, before the browser starts.
  std::function<void(RunContext&)> onStartup;
  // The window is closing: end the calls still running within the time given, before the server
  // waits for them.
  std::function<void(std::chrono::milliseconds within)> onStop;
  MethodTable bound;
  // Asks the user for one existing file; empty when the desktop offers no dialog, which is then refused.
  std::function<mirelo::Result<std::string>(const FileDialogOptions&)> openFileDialog;
  // Tells the user why the window cannot be shown, where one who started the program from the desktop
  // sees it; empty: standard error alone says it.
  std::function<void(const std::string&)> showFailure;
  // What the browser and the calls get, together, to end once the run is over.
  std::chrono::milliseconds stopWithin{std::chrono::seconds(10)};
  // In a tab of the default browser (no browser for a window of its own): the run ends once no page
  // has held its progress stream for this long.
  std::chrono::milliseconds unheldWithin{std::chrono::seconds(60)};
  // A later start's wait for the running program's answer.
  std::chrono::milliseconds handOverWithin{std::chrono::seconds(10)};
  // How long a window's ticket and an unheld session last.
  devserver::SessionTiming sessions;
};

// The program window as a browser's application window: serves the page and the bound methods on
// loopback as the web mode does, admitting only the sessions that the browser's pages open with their
// one-time tickets (see devserver::SessionGate), and runs until that browser ends, the page quits or a stop
// signal comes; then the browser is ended too. Without such a browser the page opens in a tab of the default
// browser, and the run also ends when no page has held its progress stream for `unheldWithin`. A start while
// another runs for the user asks that one to show its window and ends. The process exit status: 0 after a
// normal end or a hand-over, 1 when the window cannot be shown, whose reason goes to standard error and to
// `showFailure` alike.
int RunBrowserWindow(const BrowserWindowOptions& options);

}  // namespace mireloui::shell::browserwindow
