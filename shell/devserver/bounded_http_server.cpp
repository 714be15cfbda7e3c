#include "shell/devserver/bounded_http_server.h"

#include "shell/devserver/socket_calls.h"

namespace mireloui::shell::devserver {

void BoundedHttpServer::StopWithin(std::chrono::milliseconds within) {
  // Set before stop(), so waits in progress already know their cut-off while the server shuts
  // down.
  stop_.Set(StopLatch::Clock::now() + within);
  stop();
}

bool BoundedHttpServer::process_and_close_socket(socket_t socket) {
  if (!admits_(socket) || !UseWithoutBlocking(socket)) {
    ShutDownAndClose(socket);
    return false;
  }
  using std::chrono::microseconds;
  using std::chrono::seconds;
  ConnectionStream stream(socket, stop_, seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                          seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
  // A connection's turn starts when it is taken up, then again after each reply.
  ConnectionStream::Clock::time_point turn = ConnectionStream::Clock::now();
  for (std::size_t served = 0; served < keep_alive_max_count_ && svr_sock_ != INVALID_SOCKET; ++served) {
    const auto headBy = turn + limits_.deadline;
    const auto firstByteBy = served == 0 ? headBy : std::min(headBy, turn + seconds(keep_alive_timeout_sec_));
    const ConnectionStream::Head head = stream.ReadHead(firstByteBy, headBy, limits_);
    if (head == ConnectionStream::Head::TooSlow) stream.Refuse("408 Request Timeout", headBy);
    if (head == ConnectionStream::Head::TooLarge)
      stream.Refuse("431 Request Header Fields Too Large", headBy);
    if (head != ConnectionStream::Head::Complete) break;
    stream.ReadsBy(ConnectionStream::Clock::now() + bodyWithin_);
    bool clientCloses = false;
    const bool lastOne = served + 1 == keep_alive_max_count_;
    if (!process_request(stream, lastOne, clientCloses, nullptr) || clientCloses) {
      // A request answered without reading its body ends its connection; what the client still sends
      // of that body is let in until the head's deadline, so that the answer reaches it.
      stream.Linger(headBy);
      break;
    }
    turn = ConnectionStream::Clock::now();
  }
  ShutDownAndClose(socket);
  return true;
}

}  // namespace mireloui::shell::devserver
