#include "shell/devserver/session_gate.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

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

template <typename Work>
auto SessionGate::Swept(Work work) {
  std::vector<std::function<void()>> spent;
  std::unique_lock lock(mutex_);
  DropExpired(spent);
  auto result = work(spent);
  lock.unlock();
  CallSpent(spent);
  return result;
}

mirelo::Result<std::string> SessionGate::NewTicket(std::function<void()> whenSpent) {
  mirelo::Result<std::string> ticket = RandomToken();
  if (ticket.error) return ticket;
  return Swept([&](std::vector<std::function<void()>>&) -> mirelo::Result<std::string> {
    if (ended_) return {{}, mirelo::Error::New("the window's run is over: it opens no more pages")};
    tickets_.push_back({ticket.value, now_(), std::move(whenSpent)});
    return ticket;
  });
}

std::optional<std::string> SessionGate::Redeem(const std::string& ticket) {
  mirelo::Result<std::string> secret = RandomToken();
  if (secret.error) return std::nullopt;
  return Swept([&](std::vector<std::function<void()>>& spent) -> std::optional<std::string> {
    const auto taken = std::find_if(tickets_.begin(), tickets_.end(),
                                    [&](const Ticket& known) { return SameSecret(ticket, known.secret); });
    if (taken == tickets_.end()) return std::nullopt;
    spent.push_back(std::move(taken->whenSpent));
    tickets_.erase(taken);
    const Session& session = sessions_.emplace_back(
        Session{.number = ++sessionsMade_, .secret = std::move(secret.value), .unheldSince = now_()});
    // No Max-Age: the cookie lives as long as the browser runs, which the program's run bounds.
    return fmt::format("{}{}={}; HttpOnly; SameSite=Strict; Path=/", kCookiePrefix, session.number,
                       session.secret);
  });
}

bool SessionGate::Admits(const std::string& cookieHeader) {
  return Swept([&](std::vector<std::function<void()>>&) { return !SessionsIn(cookieHeader).empty(); });
}

std::vector<std::uint64_t> SessionGate::Hold(const std::string& cookieHeader) {
  return Swept([&](std::vector<std::function<void()>>&) {
    std::vector<std::uint64_t> held;
    for (Session* session : SessionsIn(cookieHeader)) {
      ++session->streams;
      held.push_back(session->number);
    }
    return held;
  });
}

void SessionGate::Release(const std::vector<std::uint64_t>& held) {
  const std::lock_guard lock(mutex_);
  for (Session& session : sessions_) {
    if (std::find(held.begin(), held.end(), session.number) == held.end()) continue;
    if (--session.streams == 0) session.unheldSince = now_();
  }
}

void SessionGate::EndAll() {
  std::vector<std::function<void()>> spent;
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    for (Ticket& ticket : tickets_) spent.push_back(std::move(ticket.whenSpent));
    tickets_.clear();
    sessions_.clear();
  }
  CallSpent(spent);
}

void SessionGate::DropExpired(std::vector<std::function<void()>>& spent) {
  const Clock::time_point now = now_();
  tickets_.remove_if([&](Ticket& ticket) {
    if (now - ticket.issued <= timing_.ticketWithin) return false;
    spent.push_back(std::move(ticket.whenSpent));
    return true;
  });
  sessions_.remove_if([&](const Session& session) {
    return session.streams == 0 && now - session.unheldSince >= timing_.unheldWithin;
  });
}

void SessionGate::CallSpent(const std::vector<std::function<void()>>& spent) {
  for (const std::function<void()>& call : spent) {
    if (call) call();
  }
}

std::vector<SessionGate::Session*> SessionGate::SessionsIn(const std::string& cookieHeader) {
  std::vector<Session*> found;
  for (Session& session : sessions_) {
    const std::vector<std::string> values =
        CookieValues(cookieHeader, kCookiePrefix + std::to_string(session.number));
    const bool carried = std::any_of(values.begin(), values.end(), [&](const std::string& value) {
      return SameSecret(value, session.secret);
    });
    if (carried) found.push_back(&session);
  }
  return found;
}

}  // namespace mireloui::shell::devserver
