#include "shell/browserwindow/browser_window.h"

#include <fmt/format.h>

#include <csignal>
#include <memory>
#include <string>
#include <thread>

#include "shell/browserwindow/browser_place.h"
#include "shell/browserwindow/browser_window_context.h"
#include "shell/browserwindow/child_process.h"
#include "shell/browserwindow/instance_link.h"
#include "shell/devserver/server.h"
#include "shell/devserver/session_gate.h"
#include "shell/devserver/stop_signal.h"
#include "shell/dispatcher.h"

namespace mireloui::shell::browserwindow {

namespace {

constexpr int kCannotShow = 1;
constexpr const char* kListenAddress = "127.0.0.1:0";

int Fail(const mirelo::Error& failure) {
  fmt::print(stderr, "mireloui: {}\n", failure.Text());
  return kCannotShow;
}

// What the browser windows of one run share: the browser, its profile and the server's session.
class WindowOpener {
 public:
  WindowOpener(std::string browser, std::string profile, std::string address, WindowSize size,
               devserver::SessionGate& gate)
      : browser_(std::move(browser)),
        profile_(std::move(profile)),
        address_(std::move(address)),
        size_(size),
        gate_(gate) {}

  // Starts the browser on a fresh ticket. With the profile in use, the browser hands the address to
  // the one that runs, which shows it, and ends.
  mirelo::Result<std::unique_ptr<ChildProcess>> Open() const {
    const mirelo::Result<std::string> ticket = gate_.NewTicket();
    if (ticket.error) return {nullptr, ticket.error};
    if (const mirelo::Error failure = MarkLastExitClean(profile_)) {
      fmt::print(stderr, "mireloui: note: the browser may offer to restore its pages: {}\n", failure.Text());
    }
    const std::string opening = address_ + (devserver::SessionGate::kExchangePrefix + 1) + ticket.value;
    return ChildProcess::Start(browser_, BrowserArguments(profile_, opening, size_));
  }

 private:
  std::string browser_;
  std::string profile_;
  std::string address_;
  WindowSize size_;
  devserver::SessionGate& gate_;
};

// The running program's answer to a later start: the window shown again through a second browser
// start, which ends once it has handed the address over.
mirelo::Error ShowAgain(const WindowOpener& opener, std::chrono::milliseconds within) {
  mirelo::Result<std::unique_ptr<ChildProcess>> handOver = opener.Open();
  if (handOver.error) return handOver.error;
  if (!handOver.value->WaitForEndWithin(within)) {
    handOver.value->End(within);
    return mirelo::Error::New("the browser did not hand the window over");
  }
  return {};
}

int HandOver(const std::string& folder, std::chrono::milliseconds within) {
  if (const mirelo::Error failure = InstanceLink::AskToShow(folder, within)) return Fail(failure);
  fmt::print(stderr, "mireloui: the program runs already; its window was brought forward\n");
  return 0;
}

}  // namespace

int RunBrowserWindow(const BrowserWindowOptions& options) {
  // A peer that goes away mid-reply must not end the process: writes then fail with EPIPE instead.
  std::signal(SIGPIPE, SIG_IGN);
  const mirelo::Result<std::string> browser = FindBrowser();
  if (browser.error) return Fail(browser.error);
  const mirelo::Result<std::string> folder = WindowFolder();
  if (folder.error) return Fail(folder.error);
  mirelo::Result<std::unique_ptr<InstanceLink>> link = InstanceLink::Claim(folder.value);
  if (link.error) return Fail(link.error);
  if (!link.value) return HandOver(folder.value, options.handOverWithin);

  devserver::StopSignal stop;
  if (!stop.Ready()) return Fail(mirelo::Error::New("cannot set up the stop signal"));
  mirelo::Result<std::unique_ptr<devserver::SessionGate>> gate = devserver::SessionGate::Make();
  if (gate.error) return Fail(gate.error);
  devserver::EventStream events;
  BrowserWindowContext context(options.openFileDialog, stop, events);
  if (options.onStartup) options.onStartup(context);
  const Dispatcher dispatcher(options.bound, context);
  devserver::Server server(dispatcher, "", events, {.stopWithin = options.stopWithin});
  server.AdmitBySession(*gate.value);
  const mirelo::Result<int> port = server.Bind(devserver::ParseLoopbackAddress(kListenAddress).value);
  if (port.error) return Fail(port.error);
  std::thread serving([&server, &stop] {
    server.Listen();
    stop.Request();
  });

  const WindowOpener opener(browser.value, folder.value + "/browser-profile",
                            fmt::format("http://127.0.0.1:{}/", port.value), options.size, *gate.value);
  mirelo::Result<std::unique_ptr<ChildProcess>> window = opener.Open();
  std::thread watching;
  if (window.error) {
    Fail(window.error);
    stop.Request();
  } else {
    fmt::print(stderr, "mireloui: the window is {} on http://127.0.0.1:{}/\n", browser.value, port.value);
    watching = std::thread([&window, &stop] {
      window.value->WaitForEnd();
      stop.Request();
    });
    link.value->Serve([&opener, &options] { return ShowAgain(opener, options.handOverWithin); });
  }
  stop.Wait();
  if (!window.error) {
    window.value->End(options.stopWithin);
    watching.join();
  }
  link.value.reset();  // only now may a later start open a browser on the profile again
  if (options.onStop) options.onStop(options.stopWithin);
  server.Stop();
  serving.join();
  return window.error ? kCannotShow : 0;
}

}  // namespace mireloui::shell::browserwindow
