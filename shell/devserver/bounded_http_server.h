#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>

#include "shell/devserver/connection_stream.h"
#include "shell/devserver/stop_latch.h"

namespace mireloui::shell::devserver {

// Who may be served: judged when a connection is accepted, before a byte of it is read.
using ConnectionAdmission = std::function<bool(socket_t accepted)>;

// cpp-httplib's server with the bounds Debian's build of it lacks. The library caps the length of a
// header line only, and bounds each wait for a body's bytes rather than the whole body: a client could
// hold a connection, and the thread serving it, for ever by sending header lines or a body slowly,
// grow the server without end with millions of header lines, and keep a stop waiting as long as it
// goes on. Here each request's line and headers must arrive within HeadLimits and its body within
// `bodyWithin`, a connection is served only once `admits` lets it in, and a stop ends connections
// between requests at once and those in the middle of a reply by its deadline.
class BoundedHttpServer : public httplib::Server {
 public:
  BoundedHttpServer(HeadLimits limits, std::chrono::milliseconds bodyWithin, ConnectionAdmission admits)
      : limits_(limits), bodyWithin_(bodyWithin), admits_(std::move(admits)) {}

  // False when the stop cannot be waited on.
  bool Ready() const { return stop_.Ready(); }
  // From any thread, once the server listens: as stop(), and a reply still being read or written is
  // cut when `within` has passed.
  void StopWithin(std::chrono::milliseconds within);

 private:
  // Serves the connection's requests one after another, each head read under the limits first.
  bool process_and_close_socket(socket_t socket) override;

  HeadLimits limits_;
  std::chrono::milliseconds bodyWithin_;
  ConnectionAdmission admits_;
  StopLatch stop_;
};

}  // namespace mireloui::shell::devserver
