#pragma once

#include <memory>
#include <string>

#include "mirelo/errors/error.h"
#include "shell/devserver/connection_threads.h"
#include "shell/devserver/event_stream.h"
#include "shell/devserver/listen_address.h"
#include "shell/dispatcher.h"

namespace mireloui::shell::devserver {

// The web mode's HTTP surface on loopback: GET serves the embedded page, POST /bridge/call runs a
// call through the dispatcher. Each connection is served on a thread of its own, so calls overlap
// as they do in the window.
class Server {
 public:
  // GET /bridge/events streams the progress events published to `events`, to the page only.
  // Connections get their threads from `startThread` (by default, threads of the server's own).
  Server(const Dispatcher& dispatcher, std::string token, EventStream& events,
         ThreadStarter startThread = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the listening socket. The port actually bound (a free one when 0 was asked).
  mirelo::Result<int> Bind(const ListenAddress& listen);
  // Serves until Stop(); returns once every connection has been served.
  void Listen();
  // From any thread.
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mireloui::shell::devserver
