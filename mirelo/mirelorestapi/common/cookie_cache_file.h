#pragma once

#include <atomic>
#include <chrono>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "mirelo/config/router_settings.h"
#include "mirelo/errors/error.h"

namespace mirelo::mirelorestapi {

struct keeneticCacheCookie {
  // Exactly what goes back in the Cookie header: the Set-Cookie text up to its first ";".
  std::string Value;
  // When Value was stored, RFC 3339 in local time.
  std::string UpdateTime;
};

// One router's cookie cache file: ~/.mirelo/<md5 of URL-Login-Password>.json.
struct keeneticCacheFile {
  keeneticCacheCookie Cookie;
  std::string path;

  [[nodiscard]] Error Save() const;
};

// The cookie cache of one router's address, login and password.
class CookieCache {
 public:
  explicit CookieCache(config::RouterSettings settings) : settings_(std::move(settings)) {}

  // Finds, cleans (once for this cache), creates and reads the file.
  [[nodiscard]] Result<keeneticCacheFile> getKeeneticCacheFile();
  // The cached cookie (empty when none).
  [[nodiscard]] Result<std::string> getAuthCookie();
  // Stores a new cookie in the file.
  [[nodiscard]] Error writeAuthCookie(const std::string& cookie);

 private:
  [[nodiscard]] Result<std::string> Directory() const;
  [[nodiscard]] Error RemoveStaleFilesOnce(const std::string& directory);

  const config::RouterSettings settings_;
  std::atomic<bool> staleFilesRemoved_{false};
};

// Removes every file below the directory last modified at least 7 days before `now`; directories stay.
[[nodiscard]] Error RemoveStaleCacheFiles(const std::string& directory,
                                          std::chrono::system_clock::time_point now);

// The file's exact bytes: two-space JSON, "value" before "update_time", no final newline.
std::string EncodeCacheFile(const keeneticCacheFile& file);
// The file read back, by the reading rules of the router models.
void from_json(const nlohmann::json& json, keeneticCacheCookie& cookie);
void from_json(const nlohmann::json& json, keeneticCacheFile& file);
// RFC 3339 local time with up to nine fraction digits, trailing zeros dropped, "Z" for a zero offset.
std::string FormatRfc3339Local(std::chrono::system_clock::time_point time);

}  // namespace mirelo::mirelorestapi
