#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace mireloui::shell::devserver {

// Whose connections the loopback servers take: every local user can reach a loopback port, and a
// token or cookie read from another user's view of this one's (a process list, say) must open
// nothing, so only the user's own processes are served. Each refusal is noted, at most once per
// refused user in `noteEvery`, so a flood of them does not flood the error stream.
class PeerAdmission {
 public:
  using Clock = std::chrono::steady_clock;
  // `note` takes a line to show (without its newline).
  PeerAdmission(std::string ownUser, std::chrono::milliseconds noteEvery,
                std::function<void(const std::string& line)> note);

  // Whether a connection whose other end belongs to `peer` (nothing: it cannot be told) is served.
  // From any thread.
  bool Admits(const std::optional<std::string>& peer, Clock::time_point now = Clock::now());

 private:
  // Notes the refusal unless the same user's was noted within noteEvery_.
  void NoteRefusal(const std::optional<std::string>& peer, Clock::time_point now);

  const std::string ownUser_;
  const std::chrono::milliseconds noteEvery_;
  const std::function<void(const std::string&)> note_;
  std::mutex mutex_;
  std::map<std::optional<std::string>, Clock::time_point> lastNoted_;  // one entry per user refused
};

}  // namespace mireloui::shell::devserver
