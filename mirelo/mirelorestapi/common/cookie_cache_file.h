#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <string>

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

  Error Save() const;
};

// Finds, cleans, creates and reads the cookie cache file of the current router settings.
Result<keeneticCacheFile> getKeeneticCacheFile();
// The cached cookie of the current settings (empty when none).
Result<std::string> getAuthCookie();
// Stores a new cookie in the file of the current settings.
Error writeAuthCookie(const std::string& cookie);

// Removes every file below the directory last modified at least 7 days before `now`; directories stay.
Error RemoveStaleCacheFiles(const std::string& directory, std::chrono::system_clock::time_point now);

// The file's exact bytes: two-space JSON, "value" before "update_time", no final newline.
std::string EncodeCacheFile(const keeneticCacheFile& file);
// The file read back, by the reading rules of the router models.
void from_json(const nlohmann::json& json, keeneticCacheCookie& cookie);
void from_json(const nlohmann::json& json, keeneticCacheFile& file);
// RFC 3339 local time with up to nine fraction digits, trailing zeros dropped, "Z" for a zero offset.
std::string FormatRfc3339Local(std::chrono::system_clock::time_point time);

}  // namespace mirelo::mirelorestapi
