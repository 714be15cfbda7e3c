#include "shell/devserver/peer_admission.h"

namespace mireloui::shell::devserver {

PeerAdmission::PeerAdmission(std::string ownUser, std::chrono::milliseconds noteEvery,
                             std::function<void(const std::string& line)> note)
    : ownUser_(std::move(ownUser)), noteEvery_(noteEvery), note_(std::move(note)) {}

bool PeerAdmission::Admits(const std::optional<std::string>& peer, Clock::time_point now) {
  // A user this process cannot name itself matches nobody.
  if (peer && !ownUser_.empty() && *peer == ownUser_) return true;
  NoteRefusal(peer, now);
  return false;
}

void PeerAdmission::NoteRefusal(const std::optional<std::string>& peer, Clock::time_point now) {
  {
    const std::scoped_lock lock(mutex_);
    const auto [last, first] = lastNoted_.try_emplace(peer, now);
    if (!first && now - last->second < noteEvery_) return;
    last->second = now;
  }
  note_(peer ? "refused a connection from user " + *peer + ": only this user's own programs are served"
             : "refused a connection whose user cannot be told: only this user's own programs are served");
}

}  // namespace mireloui::shell::devserver
