/*
 * Keeps one shared slot per router key and remembers the current one, under one mutex. Choose
 * creates a missing slot and makes it current; Find does neither.
 */
#include "app/router_slots.h"

#include "mirelo/router/router_key.h"

namespace mireloui {

// SlotFor uses folder_ and slots_, so both must be declared before current_.
RouterSlots::RouterSlots(std::shared_ptr<mirelo::datafolder::DataFolder> folder)
    : folder_(std::move(folder)), current_(SlotFor("")) {}

std::shared_ptr<RouterSlot> RouterSlots::Choose(const std::string& url) {
  const std::lock_guard lock(mutex_);
  current_ = SlotFor(mirelo::router::RouterKey(url));
  return current_;
}

std::shared_ptr<RouterSlot> RouterSlots::Current() const {
  const std::lock_guard lock(mutex_);
  return current_;
}

std::shared_ptr<RouterSlot> RouterSlots::Find(const std::string& url) const {
  const std::lock_guard lock(mutex_);
  const auto found = slots_.find(mirelo::router::RouterKey(url));
  return found == slots_.end() ? nullptr : found->second;
}

// Called with the mutex held (or from the constructor).
std::shared_ptr<RouterSlot> RouterSlots::SlotFor(const std::string& key) {
  // For a new key operator[] inserts a null pointer, filled on the next line through the
  // reference.
  std::shared_ptr<RouterSlot>& slot = slots_[key];
  if (!slot) slot = std::make_shared<RouterSlot>(key, folder_);
  return slot;
}

}  // namespace mireloui
