#include "mirelo/mirelorestapi/common/cookie_cache_file.h"

#include <fmt/format.h>

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "mirelo/mirelorestapimodels/json_reading.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/home.h"
#include "mirelo/platform/local_time.h"

namespace mirelo::mirelorestapi {
namespace {

namespace fs = std::filesystem;
using mirelorestapimodels::JsonMember;
using mirelorestapimodels::ReadRecord;

constexpr auto kMaxAge = std::chrono::hours(168);

constexpr std::tuple kCookieMembers{JsonMember{"value", &keeneticCacheCookie::Value},
                                    JsonMember{"update_time", &keeneticCacheCookie::UpdateTime}};
constexpr std::tuple kFileMembers{JsonMember{"cookie", &keeneticCacheFile::Cookie}};

Result<std::string> BaseDirectory(const std::string& dataDir) {
  if (dataDir.empty()) return platform::HomeDirectory();
  std::string cleaned = fs::path(dataDir).lexically_normal().string();
  if (cleaned.size() > 1 && cleaned.ends_with('/')) cleaned.pop_back();
  return {cleaned.empty() ? "." : cleaned, {}};
}

}  // namespace

void from_json(const nlohmann::json& json, keeneticCacheCookie& cookie) {
  ReadRecord(json, cookie, kCookieMembers);
}

void from_json(const nlohmann::json& json, keeneticCacheFile& file) {
  ReadRecord(json, file, kFileMembers);
}

Error RemoveStaleCacheFiles(const std::string& directory, std::chrono::system_clock::time_point now) {
  std::error_code failure;
  fs::recursive_directory_iterator entries(directory, failure);
  for (; !failure && entries != fs::recursive_directory_iterator(); entries.increment(failure)) {
    const fs::directory_entry& entry = *entries;
    if (entry.is_directory(failure) || failure) continue;
    const auto modified = entry.last_write_time(failure);
    if (failure) break;
    const auto modifiedAt = std::chrono::file_clock::to_sys(modified);
    if (now - modifiedAt >= kMaxAge && !fs::remove(entry.path(), failure)) break;
  }
  if (failure) return Error::Format("clean up {}: {}", directory, failure.message());
  return {};
}

std::string FormatRfc3339Local(std::chrono::system_clock::time_point time) {
  const auto sinceEpoch = time.time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
  const auto nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - std::chrono::seconds(seconds))
          .count();
  const platform::LocalTime clock = platform::ToLocalTime(seconds);
  const std::tm& local = clock.fields;

  std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", local.tm_year + 1900,
                                 local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (nanoseconds > 0) {
    std::string fraction = fmt::format("{:09}", nanoseconds);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  const long offset = clock.utcOffsetSeconds;
  if (offset == 0) return text + "Z";
  const long magnitude = offset < 0 ? -offset : offset;
  return text + fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', magnitude / 3600, magnitude % 3600 / 60);
}

std::string EncodeCacheFile(const keeneticCacheFile& file) {
  nlohmann::ordered_json cookie;
  cookie["value"] = file.Cookie.Value;
  cookie["update_time"] = file.Cookie.UpdateTime;
  nlohmann::ordered_json json;
  json["cookie"] = std::move(cookie);
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

Error keeneticCacheFile::Save() const {
  return platform::ReplacePrivateFile(path, EncodeCacheFile(*this));
}

Result<std::string> CookieCache::Directory() const {
  Result<std::string> base = BaseDirectory(settings_.DataDir);
  if (base.error) return base;
  return {base.value + "/.mirelo", {}};
}

Error CookieCache::RemoveStaleFilesOnce(const std::string& directory) {
  if (staleFilesRemoved_.load()) return {};
  Error error = RemoveStaleCacheFiles(directory, std::chrono::system_clock::now());
  if (!error) staleFilesRemoved_.store(true);
  return error;
}

Result<keeneticCacheFile> CookieCache::getKeeneticCacheFile() {
  Result<std::string> directory = Directory();
  if (directory.error) return {{}, directory.error};
  if (Error error = platform::MakePrivateFolder(directory.value)) return {{}, error};
  if (Error error = RemoveStaleFilesOnce(directory.value)) return {{}, error};

  // One file per router address, login and password: the name is the settings' identity.
  const std::string path = directory.value + "/" + settings_.Identity() + ".json";
  if (Error error = platform::CreatePrivateFileIfMissing(path, "{}").error) return {{}, error};
  Result<std::string> content = platform::ReadWholeFile(path, {.followLinks = false});
  if (content.error) return {{}, content.error};

  Result<keeneticCacheFile> file = mirelorestapimodels::DecodeJson<keeneticCacheFile>(content.value);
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
  Result<keeneticCacheFile> file = getKeeneticCacheFile();
  if (file.error) return file.error;
  file.value.Cookie.Value = cookie;
  file.value.Cookie.UpdateTime = FormatRfc3339Local(std::chrono::system_clock::now());
  return file.value.Save();
}

}  // namespace mirelo::mirelorestapi
