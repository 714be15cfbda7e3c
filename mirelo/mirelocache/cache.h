#pragma once

#include <any>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "mirelo/config/router_settings.h"

namespace mirelo::mirelocache {

// The process-wide store of router replies. Entries never expire; each lives until it is overwritten.
// Single reads and writes are safe from any thread.
class Cache {
 public:
  void Set(const std::string& key, std::any value);
  std::optional<std::any> Get(const std::string& key) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::any> entries_;
};

Cache& Instance();

// Reads an entry of the given type; nothing when the key is absent.
template <typename T>
std::optional<T> GetTyped(const std::string& key) {
  std::optional<std::any> entry = Instance().Get(key);
  if (!entry) return std::nullopt;
  if (const T* value = std::any_cast<T>(&*entry)) return *value;
  return std::nullopt;
}

// A cached value together with the identity of the router settings it was fetched under.
template <typename T>
struct OwnedEntry {
  std::string owner;
  T value;
};

// Router replies are stored tagged with the current router settings and read back only under the
// same settings, so that one router's replies are never taken for another's.
template <typename T>
std::optional<T> GetForCurrentRouter(const std::string& key) {
  std::optional<OwnedEntry<T>> stored = GetTyped<OwnedEntry<T>>(key);
  if (!stored || stored->owner != config::SettingsIdentity()) return std::nullopt;
  return std::move(stored->value);
}

template <typename T>
void SetForCurrentRouter(const std::string& key, T value) {
  Instance().Set(key, OwnedEntry<T>{config::SettingsIdentity(), std::move(value)});
}

}  // namespace mirelo::mirelocache
