/*
 * Joins two TCP sockets over loopback within one thread, so a test can examine the accepted end
 * while this process owns both. The constructor makes the whole connection; CloseClient() can end
 * the client's side early, and the destructor closes what is left. If a step fails, Accepted()
 * stays INVALID_SOCKET, so tests check it first.
 */
#pragma once

#include "shell/devserver/socket_calls.h"

namespace mireloui::testing {

// A loopback connection within this process: the listening side's accepted end and the client's end.
class OwnConnection {
 public:
  OwnConnection() {
    const socket_t listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    client_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system pick a free port, which getsockname() writes back into `address` for
    // connect(). The backlog lets connect() finish before accept() is called, so one thread can do
    // both.
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        ::listen(listening, 1) == 0 &&
        ::connect(client_, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      accepted_ = ::accept(listening, nullptr, nullptr);
    }
    shell::devserver::ShutDownAndClose(listening);
  }
  ~OwnConnection() {
    CloseClient();
    if (accepted_ != INVALID_SOCKET) shell::devserver::ShutDownAndClose(accepted_);
  }
  OwnConnection(const OwnConnection&) = delete;
  OwnConnection& operator=(const OwnConnection&) = delete;

  socket_t Accepted() const { return accepted_; }
  void CloseClient() {
    if (client_ != INVALID_SOCKET) shell::devserver::ShutDownAndClose(client_);
    // Lets the destructor call this again after a test closed the client early.
    client_ = INVALID_SOCKET;
  }

 private:
  socket_t client_ = INVALID_SOCKET;
  socket_t accepted_ = INVALID_SOCKET;
};

}  // namespace mireloui::testing
