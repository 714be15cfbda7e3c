#include "shell/devserver/devserver.h"

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "shell/devserver/command_line.h"
#include "shell/devserver/dialog_answers.h"
#include "shell/devserver/server.h"
#include "shell/devserver/socket_calls.h"
#include "shell/devserver/stop_signal.h"
#include "shell/devserver/web_mode_context.h"
#include "shell/dispatcher.h"

namespace mireloui::shell::devserver {

namespace {

constexpr int kBadCommandLine = 2;
constexpr int kCannotStart = 1;

// Flushed at once: Windows' C library buffers the error stream when it is a pipe or a file, and the
// banner is what a script waits for.
void Report(const std::string& message) {
  fmt::print(stderr, "mireloui-devserver: {}\n", message);
  std::fflush(stderr);
}

// The address to open. A token the user gave stays out of the output, which may end up in a journal.
std::string Banner(const DevServerOptions& options, int port) {
  const std::string address = fmt::format("http://{}:{}/", ListenAddress::UrlHost(options.listen.host), port);
  if (options.tokenMadeUp) return fmt::format("serving on {}#token={}", address, options.token);
  return fmt::format("serving on {} (open it with #token= and the token you gave)", address);
}

}  // namespace

int RunDevServer(int argc, char** argv, const std::function<void(RunContext&)>& onStartup,
                 const MethodTable& bound,
                 const std::function<void(std::chrono::milliseconds within)>& onStop) {
  KeepRunningOnBrokenConnections();
  const mirelo::Result<DevServerOptions> options =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (options.error) {
    Report(options.error.Text() + "\n" + kUsage);
    return kBadCommandLine;
  }
  StopSignal stop;
  if (!stop.Ready()) {
    Report("cannot set up the stop signal");
    return kCannotStart;
  }
  DialogAnswers answers(options.value.dialogAnswers);
  EventStream events;
  WebModeContext context(answers, stop, events);
  if (onStartup) onStartup(context);
  const Dispatcher dispatcher(bound, context);
  Server server(dispatcher, options.value.token, events, {.stopWithin = options.value.stopWithin});
  const mirelo::Result<int> port = server.Bind(options.value.listen);
  if (port.error) {
    Report(port.error.Text());
    return kCannotStart;
  }
  Report(Banner(options.value, port.value));
  std::thread serving([&server, &stop] {
    server.Listen();
    stop.Request();
  });
  stop.Wait();
  if (onStop) onStop(options.value.stopWithin);
  server.Stop();
  serving.join();
  return 0;
}

}  // namespace mireloui::shell::devserver
