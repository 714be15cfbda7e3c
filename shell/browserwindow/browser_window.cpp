#include "shell/browserwindow/browser_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "shell/browserwindow/browser_place.h"
#include "shell/browserwindow/browser_window_context.h"
#include "shell/browserwindow/child_process.h"
#include "shell/browserwindow/instance_link.h"
#include "shell/browserwindow/start_page.h"
#include "shell/devserver/server.h"
#include "shell/devserver/session_gate.h"
#include "shell/devserver/socket_calls.h"
#include "shell/devserver/stop_signal.h"
#include "shell/dispatcher.h"

namespace mireloui::shell::browserwindow {

namespace {

constexpr int kCannotShow = 1;
constexpr const char* kListenAddress = "127.0.0.1:0";

// The window cannot be shown: why, on standard error and to the user who has none to read.
int CannotShow(const BrowserWindowOptions& options, const mirelo::Error& failure) {
  const std::string line = "mireloui: cannot open the window: " + failure.Text();
  fmt::print(stderr, "{}\n", line);
  std::fflush(stderr);
  if (options.showFailure) options.showFailure(line);
  return kCannotShow;
}

// No browser for a window of its own, and the default browser failed too: what to install.
mirelo::Error NoBrowser(const mirelo::Error& tabFailure) {
  const std::string browsers = BrowsersToInstall();
  return mirelo::Error::Format(
      "no {} is installed, and the page cannot open in the default browser either: {}; "
      "install {}",
      browsers, tabFailure.Text(), browsers);
}

// What the windows of one run share: the browser (none: the default browser, in a tab), its profile,
// the folder of the start pages and the server's sessions.
class WindowOpener {
 public:
  WindowOpener(std::optional<std::string> browser, std::string profile, std::string startPages,
               std::string address, WindowSize size, devserver::SessionGate& gate)
      : browser_(std::move(browser)),
        profile_(std::move(profile)),
        startPages_(std::move(startPages)),
        address_(std::move(address)),
        size_(size),
        gate_(gate) {}

  bool InTab() const { return !browser_; }

  // Starts the browser on a start page that forwards it with a fresh ticket; the page goes once the
  // ticket is spent. With the profile in use, the browser hands the address to the one that runs,
  // which shows it, and ends. In a tab of the default browser there is no process of ours to watch:
  // nullptr.
  mirelo::Result<std::unique_ptr<ChildProcess>> Open() const {
    const std::string page = fmt::format("{}/{}.html", startPages_, ++pagesWritten_);
    const mirelo::Result<std::string> ticket = gate_.NewTicket([page] { RemoveStartPage(page); });
    if (ticket.error) return {nullptr, ticket.error};
    const std::string forwardTo = address_ + (devserver::SessionGate::kExchangePrefix + 1) + ticket.value;
    if (const mirelo::Error failure = WriteStartPage(page, forwardTo)) return {nullptr, failure};
    const std::string opening = FileUrl(page);
    if (InTab()) {
      const mirelo::Error failure = OpenInDefaultBrowser(opening);
      return {nullptr, failure ? NoBrowser(failure) : failure};
    }
    if (const mirelo::Error failure = MarkLastExitClean(profile_)) {
      fmt::print(stderr, "mireloui: note: the browser may offer to restore its pages: {}\n", failure.Text());
    }
    return ChildProcess::Start(*browser_, BrowserArguments(profile_, opening, size_));
  }

  // What the progress lines call the window.
  std::string Description() const { return InTab() ? "a tab of the default browser" : *browser_; }

 private:
  std::optional<std::string> browser_;
  std::string profile_;
  std::string startPages_;
  std::string address_;
  WindowSize size_;
  devserver::SessionGate& gate_;
  // Open() runs on the main thread, and later on the instance link's for a start that asks for the window.
  mutable std::atomic<int> pagesWritten_{0};
};

// The running program's answer to a later start: the window shown again through a second browser
// start, which ends once it has handed the address over (or a new tab).
mirelo::Error ShowAgain(const WindowOpener& opener, std::chrono::milliseconds within) {
  mirelo::Result<std::unique_ptr<ChildProcess>> handOver = opener.Open();
  if (handOver.error || !handOver.value) return handOver.error;
  if (!handOver.value->WaitForEndWithin(within)) {
    handOver.value->End(within);
    return mirelo::Error::New("the browser did not hand the window over");
  }
  return {};
}

// Requests the stop once the window is gone: its browser ended, or, in a tab, no page has held its
// progress stream for the time given.
std::thread WatchWindow(ChildProcess* window, devserver::EventStream& events, devserver::StopSignal& stop,
                        std::chrono::milliseconds unheldWithin) {
  return std::thread([window, &events, &stop, unheldWithin] {
    if (window != nullptr) {
      window->WaitForEnd();
      stop.Request();
    } else if (events.WaitUntilUnheldFor(unheldWithin)) {
      stop.Request();
    }
  });
}

// What is left of a bound that ends at `end`; nothing once it has passed.
std::chrono::milliseconds TimeLeftUntil(std::chrono::steady_clock::time_point end) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

int HandOver(const BrowserWindowOptions& options, const std::string& folder) {
  if (const mirelo::Error failure = InstanceLink::AskToShow(folder, options.handOverWithin)) {
    return CannotShow(options, failure);
  }
  fmt::print(stderr, "mireloui: the program runs already; its window was brought forward\n");
  std::fflush(stderr);
  return 0;
}

}  // namespace

int RunBrowserWindow(const BrowserWindowOptions& options) {
  devserver::KeepRunningOnBrokenConnections();
  const mirelo::Result<std::optional<std::string>> browser = FindBrowser();
  if (browser.error) return CannotShow(options, browser.error);
  const mirelo::Result<std::string> folder = WindowFolder();
  if (folder.error) return CannotShow(options, folder.error);
  mirelo::Result<std::unique_ptr<InstanceLink>> link = InstanceLink::Claim(folder.value);
  if (link.error) return CannotShow(options, link.error);
  if (!link.value) return HandOver(options, folder.value);

  devserver::StopSignal stop;
  if (!stop.Ready()) return CannotShow(options, mirelo::Error::New("cannot set up the stop signal"));
  const mirelo::Result<std::string> startPages = PrepareStartPages(folder.value);
  if (startPages.error) return CannotShow(options, startPages.error);
  devserver::SessionGate gate(options.sessions);
  devserver::EventStream events;
  BrowserWindowContext context(options.openFileDialog, stop, events);
  if (options.onStartup) options.onStartup(context);
  const Dispatcher dispatcher(options.bound, context);
  devserver::Server server(dispatcher, "", events, {.stopWithin = options.stopWithin, .program = "mireloui"});
  server.AdmitBySession(gate);
  const mirelo::Result<int> port = server.Bind(devserver::ParseLoopbackAddress(kListenAddress).value);
  if (port.error) return CannotShow(options, port.error);
  std::thread serving([&server, &stop] {
    server.Listen();
    stop.Request();
  });

  const WindowOpener opener(browser.value, folder.value + "/browser-profile", startPages.value,
                            fmt::format("http://127.0.0.1:{}/", port.value), options.size, gate);
  mirelo::Result<std::unique_ptr<ChildProcess>> window = opener.Open();
  std::thread watching;
  if (window.error) {
    CannotShow(options, window.error);
    stop.Request();
  } else {
    fmt::print(stderr, "mireloui: the window is {} on http://127.0.0.1:{}/\n", opener.Description(),
               port.value);
    std::fflush(stderr);
    watching = WatchWindow(window.value.get(), events, stop, options.unheldWithin);
    link.value->Serve([&opener, &options] { return ShowAgain(opener, options.handOverWithin); });
  }
  stop.Wait();
  gate.EndAll();  // the sessions end with the run: no call starts any more
  // One bound for the whole end, counted from the stop: what the browser takes of it, the calls lack.
  const auto endBy = std::chrono::steady_clock::now() + options.stopWithin;
  if (!window.error) {
    if (window.value) window.value->End(options.stopWithin);
    events.Close();
    watching.join();
  }
  link.value.reset();  // only now may a later start open a browser on the profile again
  if (options.onStop) options.onStop(TimeLeftUntil(endBy));
  server.Stop();
  serving.join();
  return window.error ? kCannotShow : 0;
}

}  // namespace mireloui::shell::browserwindow
