/*
 * Drives a plain TCP socket by hand so that a test controls every byte sent and sees when the
 * server hangs up. The waiting methods all loop over ReadSome, which appends to the shared text
 * and latches the end of the connection.
 */
#include "tests/shell/devserver/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace mireloui::testing {

RawConnection::RawConnection(int port) : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connect counts as an ended connection, so later reads return at once instead of
  // polling.
  if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ended_ = true;
}

RawConnection::~RawConnection() {
  close(socket_);
}

bool RawConnection::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would
    // kill the test process.
    const ssize_t now = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (now <= 0) return false;
    sent += static_cast<std::size_t>(now);
  }
  return true;
}

bool RawConnection::Ended() {
  while (ReadSome(0)) {
  }
  // With a zero timeout, false from ReadSome can also mean that nothing is waiting, so the flag
  // decides.
  return ended_;
}

bool RawConnection::WaitFor(const std::string& text) {
  while (received_.find(text) == std::string::npos) {
    if (!ReadSome(-1)) return received_.find(text) != std::string::npos;
  }
  return true;
}

void RawConnection::WaitUntilEnded() {
  while (ReadSome(-1)) {
  }
}

bool RawConnection::ReadSome(int milliseconds) {
  if (ended_) return false;
  pollfd watched{socket_, POLLIN, 0};
  if (poll(&watched, 1, milliseconds) == 0) return false;
  std::array<char, 4096> chunk{};
  const ssize_t got = recv(socket_, chunk.data(), chunk.size(), MSG_DONTWAIT);
  if (got < 0 && errno == EAGAIN) return true;
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  received_.append(chunk.data(), static_cast<std::size_t>(got));
  return true;
}

}  // namespace mireloui::testing
