#pragma once

#include <httplib.h>

#include <cstddef>

// The socket calls whose form differs between systems, one implementation each (socket_calls_posix.cpp,
// socket_calls_windows.cpp). The rest (getpeername, ...) come portable through httplib.h.
namespace mireloui::shell::devserver {

enum class Direction { Receive, Send };
enum class PollOutcome { SocketReady, NotYet, Failed };
// Waits at most `timeoutMilliseconds` for `socket` to be ready in `direction` (a hang-up or an error
// counts too: the call that follows reports it) or for `alsoWatched` to become readable (NotYet);
// INVALID_SOCKET watches nothing more. poll(2), or WSAPoll, which watches sockets only.
PollOutcome PollSocket(socket_t socket, Direction direction, socket_t alsoWatched, int timeoutMilliseconds);
// Whether the peer has closed its end or the connection failed, found without reading or writing.
bool PeerClosed(socket_t socket);

// Switches a connection's socket to calls that never block: a read or write with nothing to move fails
// at once, and LastCallMayBeRetried() says so. False when the switch failed.
[[nodiscard]] bool UseWithoutBlocking(socket_t socket);
// recv and send on such a socket; a peer gone mid-write fails the write instead of ending the process.
ssize_t ReceiveSome(socket_t socket, char* into, std::size_t size);
ssize_t SendSome(socket_t socket, const char* from, std::size_t size);
// After a failed call: it found nothing to move yet, or was interrupted, so it may be tried again.
bool LastCallMayBeRetried();

void ShutDownSending(socket_t socket);
void ShutDownAndClose(socket_t socket);

// A peer that goes away mid-reply must not end the process (POSIX's SIGPIPE); writes fail instead.
void KeepRunningOnBrokenConnections();

// Something a poll can watch beside sockets: readable once Fire() was called, and readable from then on.
class WakeUp {
 public:
  WakeUp();
  ~WakeUp();
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;

  // False when it could not be made.
  bool Ready() const { return watched_ != INVALID_SOCKET; }
  socket_t Watched() const { return watched_; }
  // From any thread.
  void Fire();

 private:
  socket_t watched_ = INVALID_SOCKET;
  socket_t fired_ = INVALID_SOCKET;  // the same as watched_ where one descriptor does both
};

}  // namespace mireloui::shell::devserver
