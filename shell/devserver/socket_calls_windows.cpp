#include <algorithm>
#include <array>
#include <climits>

#include "shell/devserver/socket_calls.h"

namespace mireloui::shell::devserver {
namespace {

sockaddr_in LoopbackAnyPort() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A TCP socket that no child process inherits.
socket_t NewSocket() {
  return ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}

bool SameAddress(const sockaddr_in& one, const sockaddr_in& other) {
  return one.sin_addr.s_addr == other.sin_addr.s_addr && one.sin_port == other.sin_port;
}

// A connected pair of loopback sockets: WSAPoll watches sockets only. The accepted end must be the
// connection this process made, not another program's that came first.
std::array<socket_t, 2> LoopbackPair() {
  std::array<socket_t, 2> pair{INVALID_SOCKET, INVALID_SOCKET};
  const socket_t listening = NewSocket();
  if (listening == INVALID_SOCKET) return pair;
  sockaddr_in address = LoopbackAnyPort();
  int length = sizeof address;
  const socket_t connecting = NewSocket();
  sockaddr_in connectingEnd{};
  int connectingLength = sizeof connectingEnd;
  sockaddr_in acceptedPeer{};
  int acceptedLength = sizeof acceptedPeer;
  if (connecting != INVALID_SOCKET && ::bind(listening, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
      ::listen(listening, 1) == 0 &&
      ::connect(connecting, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      ::getsockname(connecting, reinterpret_cast<sockaddr*>(&connectingEnd), &connectingLength) == 0) {
    const socket_t accepted =
        ::accept(listening, reinterpret_cast<sockaddr*>(&acceptedPeer), &acceptedLength);
    if (accepted != INVALID_SOCKET && SameAddress(acceptedPeer, connectingEnd)) {
      pair = {accepted, connecting};
    } else if (accepted != INVALID_SOCKET) {
      ::closesocket(accepted);
    }
  }
  ::closesocket(listening);
  if (pair[1] == INVALID_SOCKET && connecting != INVALID_SOCKET) ::closesocket(connecting);
  return pair;
}

}  // namespace

PollOutcome PollSocket(socket_t socket, Direction direction, socket_t alsoWatched, int timeoutMilliseconds) {
  const short events = direction == Direction::Receive ? POLLIN : POLLOUT;
  std::array<pollfd, 2> watched{pollfd{socket, events, 0}, pollfd{alsoWatched, POLLIN, 0}};
  const ULONG count = alsoWatched == INVALID_SOCKET ? 1 : 2;
  const int ready = ::WSAPoll(watched.data(), count, timeoutMilliseconds);
  if (ready < 0) return LastCallMayBeRetried() ? PollOutcome::NotYet : PollOutcome::Failed;
  return ready > 0 && watched[0].revents != 0 ? PollOutcome::SocketReady : PollOutcome::NotYet;
}

// WSAPoll refuses requests beyond reading and writing; it reports a peer's close as a hang-up by itself.
bool PeerClosed(socket_t socket) {
  pollfd watched{socket, POLLOUT, 0};
  return ::WSAPoll(&watched, 1, 0) < 0 || (watched.revents & (POLLHUP | POLLERR)) != 0;
}

bool UseWithoutBlocking(socket_t socket) {
  u_long nonBlocking = 1;
  return ::ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
}

ssize_t ReceiveSome(socket_t socket, char* into, std::size_t size) {
  return ::recv(socket, into, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

ssize_t SendSome(socket_t socket, const char* from, std::size_t size) {
  return ::send(socket, from, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

bool LastCallMayBeRetried() {
  const int failure = ::WSAGetLastError();
  return failure == WSAEWOULDBLOCK || failure == WSAEINTR;
}

void ShutDownSending(socket_t socket) {
  ::shutdown(socket, SD_SEND);
}

void ShutDownAndClose(socket_t socket) {
  ::shutdown(socket, SD_BOTH);
  ::closesocket(socket);
}

// Windows has no signal for a broken connection: the write fails.
void KeepRunningOnBrokenConnections() {}

// Nobody reads the byte that Fire() sends, so the watched end stays readable.
WakeUp::WakeUp() {
  const std::array<socket_t, 2> pair = LoopbackPair();
  watched_ = pair[0];
  fired_ = pair[1];
}

WakeUp::~WakeUp() {
  if (!Ready()) return;
  ::closesocket(watched_);
  ::closesocket(fired_);
}

void WakeUp::Fire() {
  const char byte = 's';
  ::send(fired_, &byte, 1, 0);
}

}  // namespace mireloui::shell::devserver
