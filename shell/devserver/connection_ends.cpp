/*
 * Asks the system for both ends of a socket and returns them only as a pair of one family.
 */
#include "shell/devserver/connection_ends.h"

namespace mireloui::shell::devserver {

std::optional<ConnectionEnds> EndsOf(socket_t socket) {
  ConnectionEnds ends;
  socklen_t localLength = sizeof ends.local;
  socklen_t peerLength = sizeof ends.peer;
  // getpeername fails on a socket without a peer, such as a listening one, which therefore yields
  // nothing.
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&ends.local), &localLength) != 0 ||
      getpeername(socket, reinterpret_cast<sockaddr*>(&ends.peer), &peerLength) != 0 ||
      ends.local.ss_family != ends.peer.ss_family ||
      (ends.local.ss_family != AF_INET && ends.local.ss_family != AF_INET6)) {
    return std::nullopt;
  }
  return ends;
}

}  // namespace mireloui::shell::devserver
