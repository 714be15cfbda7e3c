#pragma once
// Sign-in sessions as a Keenetic router keeps them: every 401 opens a new session with a random cookie
// name and value and a fresh challenge; a correct answer signs that session in; idle sessions expire.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace router_sim {

struct Challenge {
  std::string cookie_name;
  std::string cookie_value;
  std::string challenge;
};

class SessionStore {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SessionStore(std::chrono::milliseconds idle_limit);

  // Opens a new, not yet signed-in session and returns what the 401 reply must carry.
  Challenge Open();
  // True when one of the cookies of a Cookie header names a live signed-in session; refreshes it.
  bool IsSignedIn(const std::string& cookie_header);
  // Checks the answer of POST /auth against the challenge issued for the session the cookie names;
  // true signs that session in.
  bool Answer(const std::string& cookie_header, const std::string& login, const std::string& answer,
              const std::string& expected_login, const std::string& realm, const std::string& password);
  // True when the header carries any cookie at all (a POST without one is a 400).
  static bool HasAnyCookie(const std::string& cookie_header);

  void ExpireAll();
  void SetIdleLimit(std::chrono::milliseconds idle_limit);

 private:
  struct Session {
    std::string name;
    std::string challenge;
    bool signed_in = false;
    Clock::time_point last_used;
  };

  using SessionMap = std::map<std::string, Session>;  // keyed by cookie value

  static std::vector<std::pair<std::string, std::string>> ParseCookies(const std::string& header);
  SessionMap::iterator FindLocked(const std::string& cookie_header);
  void PruneLocked();

  std::mutex mutex_;
  std::chrono::milliseconds idle_limit_;
  SessionMap sessions_;
};

}  // namespace router_sim
