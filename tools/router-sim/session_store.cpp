/*
 * Keeps the sign-in sessions in a map keyed by cookie value, guarded by one mutex. Open() creates
 * an unsigned session for a 401 reply, Answer() checks the client's digest against that session's
 * challenge, and IsSignedIn() then admits later requests and renews the idle time. Expired
 * sessions are removed lazily, when a cookie names them or when a new session is opened. The
 * helpers ending in Locked expect the caller to hold the mutex.
 */
#include "tools/router-sim/session_store.h"

#include <algorithm>

#include "tools/router-sim/digest.h"
#include "tools/router-sim/text.h"

namespace router_sim {
namespace {

constexpr size_t kMaxSessions = 4096;  // a 401 storm must not grow memory without bound

}  // namespace

SessionStore::SessionStore(std::chrono::milliseconds idle_limit) : idle_limit_(idle_limit) {}

Challenge SessionStore::Open() {
  std::lock_guard lock(mutex_);
  // Pruning before the insert keeps the map at kMaxSessions entries or fewer once the new one is
  // added.
  PruneLocked();
  Challenge out;
  // Real routers use cookie names of about a dozen letters; the length varies a little between sessions.
  out.cookie_name = RandomUpperLetters(10 + RandomUpperLetters(1)[0] % 6);
  out.cookie_value = RandomUpperLetters(16);
  out.challenge = RandomUpperLetters(32);
  sessions_[out.cookie_value] = Session{out.cookie_name, out.challenge, false, Clock::now()};
  return out;
}

bool SessionStore::IsSignedIn(const std::string& cookie_header) {
  std::lock_guard lock(mutex_);
  auto it = FindLocked(cookie_header);
  if (it == sessions_.end() || !it->second.signed_in) return false;
  // Reached by signed-in sessions alone: for an unsigned one the idle time runs on from Open(),
  // however often it is checked.
  it->second.last_used = Clock::now();
  return true;
}

bool SessionStore::Answer(const std::string& cookie_header, const std::string& login,
                          const std::string& answer, const std::string& expected_login,
                          const std::string& realm, const std::string& password) {
  std::lock_guard lock(mutex_);
  auto it = FindLocked(cookie_header);
  if (it == sessions_.end()) return false;
  if (login == expected_login &&
      answer == AuthAnswer(expected_login, realm, password, it->second.challenge)) {
    it->second.signed_in = true;
    it->second.last_used = Clock::now();
    return true;
  }
  // A challenge is good for one answer: the 401 that follows opens a new session.
  sessions_.erase(it);
  return false;
}

bool SessionStore::HasAnyCookie(const std::string& cookie_header) {
  return !ParseCookies(cookie_header).empty();
}

void SessionStore::ExpireAll() {
  std::lock_guard lock(mutex_);
  sessions_.clear();
}

void SessionStore::SetIdleLimit(std::chrono::milliseconds idle_limit) {
  std::lock_guard lock(mutex_);
  idle_limit_ = idle_limit;
}

std::vector<std::pair<std::string, std::string>> SessionStore::ParseCookies(const std::string& header) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& part : SplitTrimmed(header, ';')) {
    // Splits at the first "=", so "k=a=b" gives the value "a=b". Parts without "=" or with an
    // empty name are dropped.
    const size_t eq = part.find('=');
    if (eq == std::string::npos) continue;
    std::string name = Trim(part.substr(0, eq));
    if (!name.empty()) out.emplace_back(std::move(name), Trim(part.substr(eq + 1)));
  }
  return out;
}

SessionStore::SessionMap::iterator SessionStore::FindLocked(const std::string& cookie_header) {
  const auto now = Clock::now();
  // The first cookie whose name and value both match a live session wins, even if that session is
  // not signed in. The iterator is valid only while the caller keeps the lock.
  for (const auto& [name, value] : ParseCookies(cookie_header)) {
    auto it = sessions_.find(value);
    if (it == sessions_.end() || it->second.name != name) continue;
    // The limit itself counts as expired: at 1000 ms, a session idle for exactly 1000 ms is
    // erased. The search goes on, as a later cookie may name a live one.
    if (now - it->second.last_used >= idle_limit_) {
      sessions_.erase(it);
      continue;
    }
    return it;
  }
  return sessions_.end();
}

void SessionStore::PruneLocked() {
  const auto now = Clock::now();
  std::erase_if(sessions_, [&](const auto& entry) { return now - entry.second.last_used >= idle_limit_; });
  // Stops at 4095 entries, leaving room for the one Open() is about to add; the least recently
  // used go first, signed in or not.
  while (sessions_.size() >= kMaxSessions) {
    auto oldest = std::min_element(sessions_.begin(), sessions_.end(), [](const auto& a, const auto& b) {
      return a.second.last_used < b.second.last_used;
    });
    sessions_.erase(oldest);
  }
}

}  // namespace router_sim
