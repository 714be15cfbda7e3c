/*
 * Gives the program's socket calls one POSIX form, so callers deal in PollOutcome, byte counts and
 * booleans. A caller waits in PollSocket, then transfers with ReceiveSome or SendSome. After a
 * negative count it asks LastCallMayBeRetried(), which reads errno, so no other system call may
 * come in between.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "shell/devserver/socket_calls.h"

namespace mireloui::shell::devserver {

PollOutcome PollSocket(socket_t socket, Direction direction, socket_t alsoWatched, int timeoutMilliseconds) {
  const short events = direction == Direction::Receive ? POLLIN : POLLOUT;
  std::array<pollfd, 2> watched{pollfd{socket, events, 0}, pollfd{alsoWatched, POLLIN, 0}};
  const nfds_t count = alsoWatched == INVALID_SOCKET ? 1 : 2;
  const int ready = poll(watched.data(), count, timeoutMilliseconds);
  if (ready < 0) return LastCallMayBeRetried() ? PollOutcome::NotYet : PollOutcome::Failed;
  // If only alsoWatched is readable, poll returns 1 but watched[0].revents is 0, so the result is
  // NotYet, just as for a timeout. An error or hang-up on the socket counts as SocketReady, and
  // the next transfer then reports it.
  return ready > 0 && watched[0].revents != 0 ? PollOutcome::SocketReady : PollOutcome::NotYet;
}

bool PeerClosed(socket_t socket) {
  pollfd watched{socket, POLLOUT | POLLRDHUP, 0};
  // POLLRDHUP must be requested, while POLLHUP and POLLERR are reported unasked. A peer that has
  // only finished sending already counts as closed.
  return poll(&watched, 1, 0) < 0 || (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool UseWithoutBlocking(socket_t socket) {
  const int flags = fcntl(socket, F_GETFL);
  return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

ssize_t ReceiveSome(socket_t socket, char* into, std::size_t size) {
  return recv(socket, into, size, 0);
}

ssize_t SendSome(socket_t socket, const char* from, std::size_t size) {
  // With MSG_NOSIGNAL a broken connection makes send fail with EPIPE instead of raising SIGPIPE.
  return send(socket, from, size, MSG_NOSIGNAL);
}

bool LastCallMayBeRetried() {
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void ShutDownSending(socket_t socket) {
  shutdown(socket, SHUT_WR);
}

void ShutDownAndClose(socket_t socket) {
  shutdown(socket, SHUT_RDWR);
  close(socket);
}

void KeepRunningOnBrokenConnections() {
  std::signal(SIGPIPE, SIG_IGN);
}

// One eventfd is both ends; nobody reads its counter, so it stays readable.
WakeUp::WakeUp() : watched_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), fired_(watched_) {}

WakeUp::~WakeUp() {
  // Both members hold the same descriptor, so it is closed once.
  if (Ready()) close(watched_);
}

void WakeUp::Fire() {
  [[maybe_unused]] const auto written = eventfd_write(fired_, 1);
}

}  // namespace mireloui::shell::devserver
