#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/router_slot.h"

namespace mireloui {

// The routers App has worked with in this run, by key, and the one the page works with now. Before
// the page names a router, the current one is the router of no address.
class RouterSlots {
 public:
  // Every router's files (cookies, lock) live in the one data folder.
  explicit RouterSlots(std::shared_ptr<mirelo::datafolder::DataFolder> folder);

  // The slot of the router at this address (made on first use), the current one from now on.
  std::shared_ptr<RouterSlot> Choose(const std::string& url);
  std::shared_ptr<RouterSlot> Current() const;
  // The slot of the router at this address; null when App has not worked with it.
  std::shared_ptr<RouterSlot> Find(const std::string& url) const;

 private:
  std::shared_ptr<RouterSlot> SlotFor(const std::string& key);

  const std::shared_ptr<mirelo::datafolder::DataFolder> folder_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<RouterSlot>> slots_;
  std::shared_ptr<RouterSlot> current_;
};

}  // namespace mireloui
