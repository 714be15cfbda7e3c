/*
 * Keeps a router's session cookie in a JSON file whose name is derived from the router's address,
 * login and password. Reading and writing both start in getKeeneticCacheFile, which makes sure the
 * file exists, removes its predecessor and decodes the content. writeAuthCookie then changes the
 * decoded record in memory and saves the whole of it. Errors from the folder, its key or the
 * decoding are handed up, not taken for an empty cache.
 */
#include "mirelo/mirelorestapi/common/cookie_cache_file.h"

#include <fmt/format.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "mirelo/crypto/digest.h"
#include "mirelo/mirelorestapimodels/json_reading.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/local_time.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelorestapimodels::JsonMember;
using mirelorestapimodels::ReadRecord;

// The file name's digest keeps the length of the MD5 names of earlier versions.
constexpr std::size_t kNameDigits = 32;

constexpr std::tuple kCookieMembers{JsonMember{"value", &keeneticCacheCookie::Value},
                                    JsonMember{"update_time", &keeneticCacheCookie::UpdateTime}};
constexpr std::tuple kFileMembers{JsonMember{"cookie", &keeneticCacheFile::Cookie}};

}  // namespace

void from_json(const nlohmann::json& json, keeneticCacheCookie& cookie) {
  ReadRecord(json, cookie, kCookieMembers);
}

void from_json(const nlohmann::json& json, keeneticCacheFile& file) {
  ReadRecord(json, file, kFileMembers);
}

std::string FormatRfc3339Local(std::chrono::system_clock::time_point time) {
  const auto sinceEpoch = time.time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
  // The part left after the whole seconds: 1.25 s since the epoch gives seconds = 1 and
  // nanoseconds = 250000000.
  const auto nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - std::chrono::seconds(seconds))
          .count();
  const platform::LocalTime clock = platform::ToLocalTime(seconds);
  const std::tm& local = clock.fields;

  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
  std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", local.tm_year + 1900,
                                 local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (nanoseconds > 0) {
    // Padding to nine digits keeps the leading zeros: 50000000 ns becomes "050000000", then "05",
    // and the text ends in ".05". The check above guarantees a digit other than zero to cut after.
    std::string fraction = fmt::format("{:09}", nanoseconds);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  const long offset = clock.utcOffsetSeconds;
  if (offset == 0) return text + "Z";
  // The sign is printed on its own, so the division works on a positive number: -12600 gives 3
  // hours and 30 minutes, "-03:30".
  const long magnitude = offset < 0 ? -offset : offset;
  return text + fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', magnitude / 3600, magnitude % 3600 / 60);
}

std::string EncodeCacheFile(const keeneticCacheFile& file) {
  // The ordered type keeps insertion order; plain nlohmann::json would sort "update_time" before
  // "value".
  nlohmann::ordered_json cookie;
  cookie["value"] = file.Cookie.Value;
  cookie["update_time"] = file.Cookie.UpdateTime;
  nlohmann::ordered_json json;
  json["cookie"] = std::move(cookie);
  // With the replace handler, bytes that are not UTF-8 become replacement characters; the default
  // handler would throw.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

Error keeneticCacheFile::Save() const {
  // Needs the path that getKeeneticCacheFile fills in; a record built by hand has an empty one.
  return platform::ReplacePrivateFile(path, EncodeCacheFile(*this));
}

std::string CookieCache::Credentials() const {
  // The address is used exactly as configured, so the same router with and without a final slash
  // has two cache files.
  return settings_.URL + "-" + settings_.Login + "-" + settings_.Password;
}

Result<std::string> CookieCache::FileName() const {
  Result<std::string> key = folder_->Key();
  if (key.error) return key;
  return {crypto::HmacSha256Hex(key.value, Credentials()).substr(0, kNameDigits) + ".json", {}};
}

Result<keeneticCacheFile> CookieCache::getKeeneticCacheFile() {
  Result<std::string> folder = folder_->Path();
  if (folder.error) return {{}, folder.error};
  Result<std::string> name = FileName();
  if (name.error) return {{}, name.error};
  // A new file starts as an empty JSON object, so the read below gets valid JSON and not zero
  // bytes.
  if (Error error = folder_->CreateFileIfMissing(name.value, "{}").error) return {{}, error};
  // The file under the unkeyed name of earlier versions goes once its successor is there: that name
  // gives the password away to a dictionary guess.
  if (Error error = folder_->RemoveFile(crypto::Md5Hex(Credentials()) + ".json")) return {{}, error};
  Result<std::string> content = folder_->ReadFile(name.value);
  if (content.error) return {{}, content.error};

  const std::string path = folder.value + "/" + name.value;
  Result<keeneticCacheFile> file = mirelorestapimodels::DecodeJson<keeneticCacheFile>(content.value);
  // The path is not part of the JSON, so it is added after decoding, which builds a new record.
  file.value.path = path;
  // A damaged file is left as it is for the user to look at; the error says which one to delete.
  if (file.error) {
    file.error = Error::Wrap(
        fmt::format("cookie cache file {} is damaged (delete it to sign in again)", path), file.error);
  }
  return file;
}

Result<std::string> CookieCache::getAuthCookie() {
  Result<keeneticCacheFile> file = getKeeneticCacheFile();
  if (file.error) return {{}, file.error};
  return {file.value.Cookie.Value, {}};
}

Error CookieCache::writeAuthCookie(const std::string& cookie) {
  // Reading first supplies the path for Save, and a damaged file ends the call here instead of
  // being overwritten.
  Result<keeneticCacheFile> file = getKeeneticCacheFile();
  if (file.error) return file.error;
  file.value.Cookie.Value = cookie;
  file.value.Cookie.UpdateTime = FormatRfc3339Local(std::chrono::system_clock::now());
  return file.value.Save();
}

}  // namespace mirelo::mirelorestapi
