#include "shell/devserver/connection_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

namespace mireloui::shell::devserver {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::size_t kReadChunk = 4096;
// What a refused client may still send before its connection is closed anyway.
constexpr std::size_t kMostDrained = 64 * 1024;

int MillisecondsUntil(ConnectionStream::Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ConnectionStream::Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
}

// The numeric address and port of a socket address.
void Describe(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
  std::array<char, NI_MAXHOST> host{};
  std::array<char, NI_MAXSERV> service{};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host.data(), host.size(),
                  service.data(), service.size(), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = host.data();
    port = std::atoi(service.data());
  }
}

}  // namespace

ConnectionStream::ConnectionStream(int socket, const StopLatch& stop, std::chrono::microseconds readTimeout,
                                   std::chrono::microseconds writeTimeout)
    : socket_(socket), stop_(stop), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

ConnectionStream::Head ConnectionStream::ReadHead(Clock::time_point firstByteBy, Clock::time_point headBy,
                                                  const HeadLimits& limits) {
  // A pipelined request may already be here behind the previous one.
  buffered_.erase(0, taken_);
  taken_ = 0;
  scanned_ = 0;
  lines_ = 0;
  for (;;) {
    const std::size_t end = buffered_.find(kHeadEnd, scanned_ < 3 ? 0 : scanned_ - 3);
    const std::size_t headSize = end == std::string::npos ? buffered_.size() : end + kHeadEnd.size();
    lines_ +=
        static_cast<std::size_t>(std::count(buffered_.begin() + static_cast<std::ptrdiff_t>(scanned_),
                                            buffered_.begin() + static_cast<std::ptrdiff_t>(headSize), '\n'));
    scanned_ = headSize;
    if (headSize > limits.mostBytes || lines_ > limits.mostLines) return Head::TooLarge;
    if (end != std::string::npos) return Head::Complete;
    const bool started = !buffered_.empty();
    switch (WaitFor(POLLIN, started ? headBy : firstByteBy, true)) {
      case Wait::Ready:
        if (!Receive()) return Head::Gone;
        break;
      case Wait::TimedOut:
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
  shutdown(socket_, SHUT_WR);
  std::size_t drained = 0;
  std::array<char, kReadChunk> chunk{};
  while (drained < kMostDrained && WaitFor(POLLIN, lingerUntil, true) == Wait::Ready) {
    const ssize_t got = recv(socket_, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (got <= 0 && !(got < 0 && (errno == EAGAIN || errno == EINTR))) return;
    drained += static_cast<std::size_t>(std::max<ssize_t>(got, 0));
  }
}

bool ConnectionStream::is_readable() const {
  return taken_ < buffered_.size() || WaitFor(POLLIN, Clock::now() + readTimeout_, false) == Wait::Ready;
}

bool ConnectionStream::is_writable() const {
  pollfd watched{socket_, POLLOUT | POLLRDHUP, 0};
  if (poll(&watched, 1, 0) < 0) return false;
  return (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
}

ssize_t ConnectionStream::read(char* into, size_t size) {
  if (taken_ < buffered_.size()) {
    const std::size_t count = std::min(size, buffered_.size() - taken_);
    std::memcpy(into, buffered_.data() + taken_, count);
    taken_ += count;
    return static_cast<ssize_t>(count);
  }
  for (;;) {
    if (WaitFor(POLLIN, Clock::now() + readTimeout_, false) != Wait::Ready) return -1;
    const ssize_t got = recv(socket_, into, size, MSG_DONTWAIT);
    if (got >= 0 || (errno != EAGAIN && errno != EINTR)) return got;
  }
}

ssize_t ConnectionStream::write(const char* from, size_t size) {
  for (;;) {
    if (WaitFor(POLLOUT, Clock::now() + writeTimeout_, false) != Wait::Ready) return -1;
    const ssize_t sent = send(socket_, from, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0 || (errno != EAGAIN && errno != EINTR)) return sent;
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

ConnectionStream::Wait ConnectionStream::WaitFor(short events, Clock::time_point deadline,
                                                 bool endOnStop) const {
  for (;;) {
    const bool stopping = stop_.IsSet();
    if (stopping && endOnStop) return Wait::Ended;
    if (stopping && stop_.CutAt() <= deadline) deadline = stop_.CutAt();
    const bool cutByStop = stopping && deadline == stop_.CutAt();
    // Once the stop is set its descriptor stays readable; it is watched only until then.
    std::array<pollfd, 2> watched{pollfd{socket_, events, 0},
                                  pollfd{stopping ? -1 : stop_.Descriptor(), POLLIN, 0}};
    const int timeout = MillisecondsUntil(deadline);
    if (timeout == 0 && Clock::now() >= deadline) return cutByStop ? Wait::Ended : Wait::TimedOut;
    const int ready = poll(watched.data(), watched.size(), timeout);
    if (ready < 0 && errno != EINTR) return Wait::Ended;
    // Hang-ups and errors count as ready too: the read or write that follows reports them.
    if (ready > 0 && watched[0].revents != 0) return Wait::Ready;
  }
}

bool ConnectionStream::Receive() {
  std::array<char, kReadChunk> chunk{};
  const ssize_t got = recv(socket_, chunk.data(), chunk.size(), MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  if (got <= 0) return false;
  buffered_.append(chunk.data(), static_cast<std::size_t>(got));
  return true;
}

}  // namespace mireloui::shell::devserver
