#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "mirelo/config/router_settings.h"
#include "mirelo/datafolder/data_folder.h"
#include "mirelo/errors/error.h"

namespace mirelo::mirelorestapi {

struct keeneticCacheCookie {
  // Exactly what goes back in the Cookie header: the Set-Cookie text up to its first ";".
  std::string Value;
  // When Value was stored, RFC 3339 in local time.
  std::string UpdateTime;
};

// One router's cookie cache file: <data folder>/<keyed digest of URL-Login-Password>.json.
struct keeneticCacheFile {
  keeneticCacheCookie Cookie;
  std::string path;

  [[nodiscard]] Error Save() const;
};

// The cookie cache of one router's address, login and password, in the program's data folder.
class CookieCache {
 public:
  CookieCache(config::RouterSettings settings, std::shared_ptr<datafolder::DataFolder> folder)
      : settings_(std::move(settings)), folder_(std::move(folder)) {}

  // Finds, creates and reads the file (the data folder cleans itself up at its first use).
  [[nodiscard]] Result<keeneticCacheFile> getKeeneticCacheFile();
  // The cached cookie (empty when none).
  [[nodiscard]] Result<std::string> getAuthCookie();
  // Stores a new cookie in the file.
  [[nodiscard]] Error writeAuthCookie(const std::string& cookie);

 private:
  // "URL-Login-Password", which the file name is a digest of.
  std::string Credentials() const;
  // The first 32 hexadecimal digits of the HMAC-SHA-256 of the credentials with the data folder's key:
  // one file per router address, login and password whose name shows nothing to whoever lacks the key.
  [[nodiscard]] Result<std::string> FileName() const;

  const config::RouterSettings settings_;
  const std::shared_ptr<datafolder::DataFolder> folder_;
};

// The file's exact bytes: two-space JSON, "value" before "update_time", no final newline.
std::string EncodeCacheFile(const keeneticCacheFile& file);
// The file read back, by the reading rules of the router models.
void from_json(const nlohmann::json& json, keeneticCacheCookie& cookie);
void from_json(const nlohmann::json& json, keeneticCacheFile& file);
// RFC 3339 local time with up to nine fraction digits, trailing zeros dropped, "Z" for a zero offset.
std::string FormatRfc3339Local(std::chrono::system_clock::time_point time);

}  // namespace mirelo::mirelorestapi
