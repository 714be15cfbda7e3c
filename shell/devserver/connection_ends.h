#pragma once

#include <httplib.h>

#include <optional>

namespace mireloui::shell::devserver {

// The two ends of a TCP connection over IPv4 or IPv6, each an address and a port.
struct ConnectionEnds {
  sockaddr_storage local{};
  sockaddr_storage peer{};
};

// Nothing when `socket` is no connected IPv4 or IPv6 socket.
std::optional<ConnectionEnds> EndsOf(socket_t socket);

}  // namespace mireloui::shell::devserver
