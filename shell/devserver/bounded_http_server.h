#pragma once

#include <httplib.h>

#include <chrono>

#include "shell/devserver/connection_stream.h"
#include "shell/devserver/stop_latch.h"

namespace mireloui::shell::devserver {

// cpp-httplib's server with the bounds Debian's build of it lacks. The library caps the length of a
// header line only: a client could hold a connection, and the thread serving it, for ever by sending
// header lines slowly, grow the server without end with millions of them, and keep a stop waiting as
// long as it goes on. Here each request's line and headers must arrive within HeadLimits, and a stop
// ends connections between requests at once and those in the middle of a reply by its deadline.
class BoundedHttpServer : public httplib::Server {
 public:
  explicit BoundedHttpServer(HeadLimits limits) : limits_(limits) {}

  // False when the stop cannot be waited on.
  bool Ready() const { return stop_.Ready(); }
  // From any thread, once the server listens: as stop(), and a reply still being read or written is
  // cut when `within` has passed.
  void StopWithin(std::chrono::milliseconds within);

 private:
  // Serves the connection's requests one after another, each head read under the limits first.
  bool process_and_close_socket(socket_t socket) override;

  HeadLimits limits_;
  StopLatch stop_;
};

}  // namespace mireloui::shell::devserver
