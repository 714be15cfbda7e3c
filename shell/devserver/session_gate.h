#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "mirelo/errors/error.h"

namespace mireloui::shell::devserver {

// Who may use the bridge of a program window that is a browser page. The address the browser opens
// carries a ticket that works once: the page's first load trades it for a session cookie, which
// every call and event stream must then carry. A ticket read from the process list afterwards opens
// nothing.
class SessionGate {
 public:
  static constexpr const char* kExchangePrefix = "/session/";
  static constexpr const char* kCookieName = "mireloui_session";

  // With a random session of its own and no ticket yet.
  static mirelo::Result<std::unique_ptr<SessionGate>> Make();

  // A new ticket, good for one exchange; the path to open is kExchangePrefix + ticket.
  mirelo::Result<std::string> NewTicket();
  // Takes the ticket once: the Set-Cookie value that carries the session; nothing when the ticket is
  // wrong or was taken already.
  std::optional<std::string> Redeem(const std::string& ticket);
  // Whether a request's Cookie header carries the session.
  bool Admits(const std::string& cookieHeader) const;

 private:
  explicit SessionGate(std::string session) : session_(std::move(session)) {}

  const std::string session_;
  std::mutex mutex_;
  std::set<std::string> tickets_;
};

}  // namespace mireloui::shell::devserver
