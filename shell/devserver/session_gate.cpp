/*
 * Keeps one session secret and a set of unused tickets. Redeem() removes a ticket and answers with
 * a cookie holding the session, and Admits() later looks for that value in the Cookie header. The
 * mutex guards only the tickets, since the session never changes after construction.
 */
#include "shell/devserver/session_gate.h"

#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "shell/devserver/random_token.h"

namespace mireloui::shell::devserver {

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The values of every cookie of that name in a Cookie header ("a=1; b=2").
std::vector<std::string> CookieValues(std::string_view header, std::string_view name) {
  std::vector<std::string> values;
  while (!header.empty()) {
    const auto end = header.find(';');
    const std::string_view pair = Trimmed(header.substr(0, end));
    // The size check comes first so that reading the character after the name stays in range; the
    // '=' there rules out longer names that merely start with this one.
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
      values.emplace_back(pair.substr(name.size() + 1));
    }
    header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
  }
  return values;
}

}  // namespace

mirelo::Result<std::unique_ptr<SessionGate>> SessionGate::Make() {
  mirelo::Result<std::string> session = RandomToken();
  if (session.error) return {nullptr, session.error};
  // The constructor is private, so std::make_unique could not call it.
  return {std::unique_ptr<SessionGate>(new SessionGate(std::move(session.value))), {}};
}

mirelo::Result<std::string> SessionGate::NewTicket() {
  mirelo::Result<std::string> ticket = RandomToken();
  if (ticket.error) return ticket;
  const std::lock_guard lock(mutex_);
  tickets_.insert(ticket.value);
  return ticket;
}

std::optional<std::string> SessionGate::Redeem(const std::string& ticket) {
  const std::lock_guard lock(mutex_);
  // Walks the set with SameSecret rather than looking the ticket up by ordering. Finding and
  // erasing happen under one lock, so two requests with the same ticket cannot both get the
  // cookie.
  for (auto it = tickets_.begin(); it != tickets_.end(); ++it) {
    if (!SameSecret(ticket, *it)) continue;
    tickets_.erase(it);
    // No Max-Age: the cookie lives as long as the browser runs, which the program's run bounds.
    return fmt::format("{}={}; HttpOnly; SameSite=Strict; Path=/", kCookieName, session_);
  }
  return std::nullopt;
}

bool SessionGate::Admits(const std::string& cookieHeader) const {
  bool admitted = false;
  for (const std::string& value : CookieValues(cookieHeader, kCookieName)) {
    // SameSecret stands on the left so it runs for every value, even after a match; one matching
    // cookie among several of that name is enough.
    admitted = SameSecret(value, session_) || admitted;
  }
  return admitted;
}

}  // namespace mireloui::shell::devserver
