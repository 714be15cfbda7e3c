/*
 * Moves one connection's bytes between the socket and the HTTP library, with a deadline on each
 * wait. ReadHead gathers a whole request head into buffered_; read() then hands out that buffer,
 * including body bytes that came along, before it turns to the socket. Both directions wait in
 * WaitFor, which combines the caller's deadline with the server's stop. ReadHead drops what was
 * taken and lifts the last body deadline, so it must run before each request, and ReadsBy after
 * it.
 */
#include "shell/devserver/connection_stream.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "shell/devserver/socket_calls.h"

namespace mireloui::shell::devserver {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::size_t kReadChunk = 4096;
// What a refused client may still send before its connection is closed anyway: more than a call's
// largest body (1 MiB), so that a client that reads the answer only once it has sent its body gets it.
constexpr std::size_t kMostDrained = 2 * 1024 * 1024;

// Rounds up, so that 0.4 ms left waits 1 ms instead of polling repeatedly with no timeout. A past
// deadline gives 0, and one too far off for an int is capped; WaitFor then simply goes round
// again.
int MillisecondsUntil(ConnectionStream::Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ConnectionStream::Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
}

// The numeric address and port of a socket address.
void Describe(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
  // The numeric flags keep getnameinfo from looking up names, which could block. If it fails, `ip`
  // and `port` keep the caller's values.
  std::array<char, NI_MAXHOST> host{};
  std::array<char, NI_MAXSERV> service{};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host.data(), host.size(),
                  service.data(), service.size(), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = host.data();
    port = std::atoi(service.data());
  }
}

}  // namespace

ConnectionStream::ConnectionStream(socket_t socket, const StopLatch& stop,
                                   std::chrono::microseconds readTimeout,
                                   std::chrono::microseconds writeTimeout)
    : socket_(socket), stop_(stop), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

ConnectionStream::Head ConnectionStream::ReadHead(Clock::time_point firstByteBy, Clock::time_point headBy,
                                                  const HeadLimits& limits) {
  // A pipelined request may already be here behind the previous one.
  buffered_.erase(0, taken_);
  taken_ = 0;
  readsBy_ = Clock::time_point::max();
  scanned_ = 0;
  lines_ = 0;
  for (;;) {
    // The end mark may be split between two receives, so the search steps back three bytes. With
    // 10 bytes scanned that end in "\r\n\r", it resumes at 7 and finds the mark once "\n" arrives.
    const std::size_t end = buffered_.find(kHeadEnd, scanned_ < 3 ? 0 : scanned_ - 3);
    const std::size_t headSize = end == std::string::npos ? buffered_.size() : end + kHeadEnd.size();
    // Counts only the newly scanned part, so no line end counts twice, and stops at the head's
    // end, so a body or a pipelined request behind it does not count.
    lines_ +=
        static_cast<std::size_t>(std::count(buffered_.begin() + static_cast<std::ptrdiff_t>(scanned_),
                                            buffered_.begin() + static_cast<std::ptrdiff_t>(headSize), '\n'));
    scanned_ = headSize;
    // Checked before completeness: a head over the limits is refused even when it arrived whole.
    if (headSize > limits.mostBytes || lines_ > limits.mostLines) return Head::TooLarge;
    if (end != std::string::npos) return Head::Complete;
    // Bytes left over from the previous read count as a started head, so the wait is then bounded
    // by `headBy`.
    const bool started = !buffered_.empty();
    switch (WaitFor(Direction::Receive, started ? headBy : firstByteBy, true)) {
      case Wait::Ready:
        if (!Receive()) return Head::Gone;
        break;
      case Wait::TimedOut:
        // A client that sent nothing is reported as gone, so an idle connection is not mistaken
        // for a slow request.
        return started ? Head::TooSlow : Head::Gone;
      case Wait::Ended:
        return Head::Gone;
    }
  }
}

void ConnectionStream::Refuse(std::string_view statusLine, Clock::time_point lingerUntil) {
  const std::string answer =
      "HTTP/1.1 " + std::string(statusLine) + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
  write(answer.data(), answer.size());
  Linger(lingerUntil);
}

void ConnectionStream::Linger(Clock::time_point until) {
  // Only sending ends here; receiving must stay open for the loop below.
  ShutDownSending(socket_);
  std::size_t drained = 0;
  std::array<char, kReadChunk> chunk{};
  while (drained < kMostDrained && WaitFor(Direction::Receive, until, true) == Wait::Ready) {
    const ssize_t got = ReceiveSome(socket_, chunk.data(), chunk.size());
    // Zero means the client closed. A call that may be retried adds nothing to the drained count
    // and waits again.
    if (got <= 0 && !(got < 0 && LastCallMayBeRetried())) return;
    drained += static_cast<std::size_t>(std::max<ssize_t>(got, 0));
  }
}

bool ConnectionStream::is_readable() const {
  return taken_ < buffered_.size() || WaitFor(Direction::Receive, ReadWaitEnd(), false) == Wait::Ready;
}

bool ConnectionStream::is_writable() const {
  return !PeerClosed(socket_);
}

ssize_t ConnectionStream::read(char* into, size_t size) {
  // Buffered bytes are returned without waiting, even when fewer than `size`; the socket is read
  // only once the buffer is used up.
  if (taken_ < buffered_.size()) {
    const std::size_t count = std::min(size, buffered_.size() - taken_);
    std::memcpy(into, buffered_.data() + taken_, count);
    taken_ += count;
    return static_cast<ssize_t>(count);
  }
  for (;;) {
    // Each round allows the read timeout afresh, but readsBy_ stays fixed, so a trickling body
    // still runs into it.
    if (WaitFor(Direction::Receive, ReadWaitEnd(), false) != Wait::Ready) return -1;
    const ssize_t got = ReceiveSome(socket_, into, size);
    if (got >= 0 || !LastCallMayBeRetried()) return got;
  }
}

ssize_t ConnectionStream::write(const char* from, size_t size) {
  for (;;) {
    // A stop does not end this wait at once, so a reply under way can go on until the stop's cut.
    if (WaitFor(Direction::Send, Clock::now() + writeTimeout_, false) != Wait::Ready) return -1;
    const ssize_t sent = SendSome(socket_, from, size);
    if (sent >= 0 || !LastCallMayBeRetried()) return sent;
  }
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    Describe(address, length, ip, port);
  }
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    Describe(address, length, ip, port);
  }
}

ConnectionStream::Wait ConnectionStream::WaitFor(Direction direction, Clock::time_point deadline,
                                                 bool endOnStop) const {
  for (;;) {
    const bool stopping = stop_.IsSet();
    if (stopping && endOnStop) return Wait::Ended;
    // The stop can only shorten a wait: with 30 s left and a cut in 10 s, the wait lasts 10 s and
    // reports Ended, not TimedOut.
    if (stopping && stop_.CutAt() <= deadline) deadline = stop_.CutAt();
    const bool cutByStop = stopping && deadline == stop_.CutAt();
    const int timeout = MillisecondsUntil(deadline);
    if (timeout == 0 && Clock::now() >= deadline) return cutByStop ? Wait::Ended : Wait::TimedOut;
    // Once the stop is set its wake-up stays readable; it is watched only until then.
    switch (PollSocket(socket_, direction, stopping ? INVALID_SOCKET : stop_.Watched(), timeout)) {
      case PollOutcome::SocketReady:
        return Wait::Ready;
      case PollOutcome::Failed:
        return Wait::Ended;
      // Nothing is decided here: the next round looks at the stop and the deadline again.
      case PollOutcome::NotYet:
        break;
    }
  }
}

bool ConnectionStream::Receive() {
  std::array<char, kReadChunk> chunk{};
  const ssize_t got = ReceiveSome(socket_, chunk.data(), chunk.size());
  // True although nothing was appended: the connection still stands, and ReadHead waits again
  // under the same deadline.
  if (got < 0 && LastCallMayBeRetried()) return true;
  if (got <= 0) return false;
  buffered_.append(chunk.data(), static_cast<std::size_t>(got));
  return true;
}

}  // namespace mireloui::shell::devserver
