#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "mirelo/errors/error.h"
#include "shell/devserver/connection_stream.h"
#include "shell/devserver/connection_threads.h"
#include "shell/devserver/event_stream.h"
#include "shell/devserver/listen_address.h"
#include "shell/devserver/session_gate.h"
#include "shell/dispatcher.h"

namespace mireloui::shell::devserver {

// What clients may take of the server; every bound is a setting, so tests can use short ones.
struct ServerLimits {
  HeadLimits head;
  // A request's whole body (a call is 1 MiB at most), however steadily it trickles in.
  std::chrono::milliseconds bodyWithin{5000};
  // A stop ends the connections between requests at once, and those in the middle of a reply by then.
  std::chrono::milliseconds stopWithin{10000};
  StreamTiming streams;
  // A connection from another user's process is closed unread; a line on standard error names that
  // user, at most once per user in this interval, after the program's name.
  std::chrono::milliseconds refusalsNotedEvery{60000};
  const char* program = "mireloui-devserver";
};

// The web mode's HTTP surface on loopback: GET serves the embedded page, POST /bridge/call runs a
// call through the dispatcher. Each connection is served on a thread of its own, so calls overlap
// as they do in the window. Only the user's own processes are served; a body is read only for a call
// that passed its checks, and any other is answered (404, 405 or 403) with the connection closed.
class Server {
 public:
  // GET /bridge/events streams the progress events published to `events`, to the page only.
  // Connections get their threads from `startThread` (by default, threads of the server's own).
  Server(const Dispatcher& dispatcher, std::string token, EventStream& events, ServerLimits limits = {},
         ThreadStarter startThread = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // From here on, calls and event streams are admitted by the gate's session cookie instead of the
  // token, and GET /session/TICKET trades a ticket for that cookie. Before Bind().
  void AdmitBySession(SessionGate& gate);
  // Binds the listening socket. The port actually bound (a free one when 0 was asked).
  mirelo::Result<int> Bind(const ListenAddress& listen);
  // Serves until Stop(); returns once every connection has ended.
  void Listen();
  // From any thread: ends the event streams and every connection within ServerLimits::stopWithin,
  // whatever their clients do.
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mireloui::shell::devserver
