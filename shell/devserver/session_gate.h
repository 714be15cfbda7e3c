#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mirelo/errors/error.h"

namespace mireloui::shell::devserver {

// How long the gate's secrets last; settings, so tests can use short ones.
struct SessionTiming {
  // A ticket not traded for a session within this is spent.
  std::chrono::milliseconds ticketWithin{std::chrono::seconds(10)};
  // A session whose page has held no progress stream for this long has ended (its page went away).
  std::chrono::milliseconds unheldWithin{std::chrono::seconds(15)};
};

// Who may use the bridge of a program window that is a browser page. The browser is sent, through a
// start page only the user can read, to an address with a ticket that works once and only for a
// short time: the page's first load trades it for a session of its own, whose cookie every call and
// event stream must then carry. A session lasts while its page holds a progress stream (or has held
// one within SessionTiming::unheldWithin), and at most until EndAll().
class SessionGate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr const char* kExchangePrefix = "/session/";
  // Each session's cookie has a name of its own (this and its number), so the pages of one browser,
  // which share their cookies, each keep theirs.
  static constexpr const char* kCookiePrefix = "mireloui_session_";

  // With no ticket and no session yet; `now` tells the time (a test's clock, say).
  explicit SessionGate(SessionTiming timing = {}, std::function<Clock::time_point()> now = Clock::now)
      : timing_(timing), now_(std::move(now)) {}
  SessionGate(const SessionGate&) = delete;
  SessionGate& operator=(const SessionGate&) = delete;

  // A new ticket, good for one exchange within SessionTiming::ticketWithin; the path to open is
  // kExchangePrefix + ticket. `whenSpent` is called once the ticket can no longer be traded: taken,
  // out of time (noticed at the gate's next use) or ended by EndAll().
  mirelo::Result<std::string> NewTicket(std::function<void()> whenSpent = {});
  // Takes the ticket once, in time: the Set-Cookie value of the new session it opens; nothing when the
  // ticket is wrong, was taken already or came too late.
  std::optional<std::string> Redeem(const std::string& ticket);
  // Whether a request's Cookie header carries a session that has not ended.
  bool Admits(const std::string& cookieHeader);
  // A progress stream opened with the Cookie header holds every live session it carries until
  // Release() of what this returned (empty: none).
  std::vector<std::uint64_t> Hold(const std::string& cookieHeader);
  void Release(const std::vector<std::uint64_t>& held);
  // The run is over: every ticket is spent and every session ended, now and later.
  void EndAll();

 private:
  struct Ticket {
    std::string secret;
    Clock::time_point issued;
    std::function<void()> whenSpent;
  };
  struct Session {
    std::uint64_t number = 0;
    std::string secret;
    int streams = 0;
    Clock::time_point unheldSince;
  };

  // Runs `work` under the lock once the tickets out of time and the sessions unheld too long are
  // dropped; then, with the lock let go, calls what the spent tickets asked for.
  template <typename Work>
  auto Swept(Work work);
  // Drops the tickets out of time, whose calls it adds to `spent`, and the sessions unheld too long.
  void DropExpired(std::vector<std::function<void()>>& spent);
  // The live sessions whose cookies the header carries, under the lock.
  std::vector<Session*> SessionsIn(const std::string& cookieHeader);
  static void CallSpent(const std::vector<std::function<void()>>& spent);

  const SessionTiming timing_;
  const std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::list<Ticket> tickets_;
  std::list<Session> sessions_;
  std::uint64_t sessionsMade_ = 0;
  bool ended_ = false;
};

}  // namespace mireloui::shell::devserver
