/*
 * Keeps values of any type by key under one lock; Get returns a copy, which the caller can use
 * after the lock is released.
 */
#include "mirelo/mirelocache/cache.h"

namespace mirelo::mirelocache {

void Cache::Set(const std::string& key, std::any value) {
  std::lock_guard lock(mutex_);
  entries_[key] = std::move(value);
}

std::optional<std::any> Cache::Get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) return std::nullopt;
  return entry->second;
}

Cache& Instance() {
  static Cache cache;
  return cache;
}

}  // namespace mirelo::mirelocache
