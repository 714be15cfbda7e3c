#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "shell/devserver/socket_calls.h"
#include "shell/devserver/stop_latch.h"

namespace mireloui::shell::devserver {

// What one request's line and headers may take.
struct HeadLimits {
  std::chrono::milliseconds deadline{5000};
  std::size_t mostLines = 100;  // the request line and the header lines
  std::size_t mostBytes = 16 * 1024;
};

// One connection's bytes, handed to the HTTP library under the web mode's bounds. The request line
// and headers are gathered here before the library parses them, so a client that sends them slowly,
// or without end, holds its place for the head deadline and a few KiB only. Every wait also ends on
// the server's stop: at once while a request's head is awaited, by the stop's deadline during a reply.
class ConnectionStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Head { Complete, Gone, TooSlow, TooLarge };

  // `socket` is switched to calls that never block (UseWithoutBlocking) already.
  ConnectionStream(socket_t socket, const StopLatch& stop, std::chrono::microseconds readTimeout,
                   std::chrono::microseconds writeTimeout);

  // Gathers the next request's line and headers: its first byte by `firstByteBy`, the whole of it by
  // `headBy`. Gone: the client left, or sent nothing in time, or the server stops.
  Head ReadHead(Clock::time_point firstByteBy, Clock::time_point headBy, const HeadLimits& limits);
  // Answers a head that was refused with `statusLine` ("408 Request Timeout"), then lingers.
  void Refuse(std::string_view statusLine, Clock::time_point lingerUntil);
  // Before the connection is closed: ends sending, then reads and drops what the client still sends
  // until it closes, or `until`: closing with unread bytes (a body left unread) would reset the
  // connection and could take the answer away from the client.
  void Linger(Clock::time_point until);
  // What the library reads from here on (a request's body) must have come by `deadline`, however
  // steadily it trickles in; a read that would wait beyond it fails. Until the next ReadHead().
  void ReadsBy(Clock::time_point deadline) { readsBy_ = deadline; }

  bool is_readable() const override;
  // False once the client has closed its end, without writing to find out.
  bool is_writable() const override;
  ssize_t read(char* into, size_t size) override;
  ssize_t write(const char* from, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

 private:
  enum class Wait { Ready, TimedOut, Ended };
  // Waits for the socket to be ready in `direction` until `deadline`; a stop ends the wait at once
  // when `endOnStop`, otherwise at the stop's deadline.
  Wait WaitFor(Direction direction, Clock::time_point deadline, bool endOnStop) const;
  // Appends what the socket has to the buffer; false when the client closed or the read failed.
  bool Receive();
  // When the library's next read must give up waiting: its read timeout, or the reads' deadline.
  Clock::time_point ReadWaitEnd() const { return std::min(Clock::now() + readTimeout_, readsBy_); }

  socket_t socket_;
  const StopLatch& stop_;
  std::chrono::microseconds readTimeout_;
  std::chrono::microseconds writeTimeout_;
  std::string buffered_;     // read from the socket, not yet taken by the library
  std::size_t taken_ = 0;    // how much of buffered_ the library has taken
  std::size_t scanned_ = 0;  // how far the head being gathered has been searched for its end
  std::size_t lines_ = 0;    // line ends found in the scanned part
  Clock::time_point readsBy_ = Clock::time_point::max();
};

}  // namespace mireloui::shell::devserver
