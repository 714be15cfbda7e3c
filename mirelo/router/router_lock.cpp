#include "mirelo/router/router_lock.h"

#include <fmt/format.h>

#include "mirelo/crypto/digest.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/home.h"
#include "mirelo/router/router_key.h"

namespace mirelo::router {
namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(100);

// The cookie cache's folder: the settings' data folder, else ~/.mirelo.
Result<std::string> LockDirectory(const config::RouterSettings& settings) {
  if (!settings.DataDir.empty()) return {settings.DataDir + "/.mirelo", {}};
  Result<std::string> home = platform::HomeDirectory();
  if (home.error) return home;
  return {home.value + "/.mirelo", {}};
}

}  // namespace

Result<RouterLock> RouterLock::Acquire(const config::RouterSettings& settings, std::chrono::milliseconds wait,
                                       const operation::StopCondition& stop) {
  Result<std::string> directory = LockDirectory(settings);
  if (directory.error) return {{}, directory.error};
  if (Error error = platform::MakePrivateFolder(directory.value)) return {{}, error};
  const std::string router = RouterKey(settings.URL);
  const std::string path = directory.value + "/" + crypto::Md5Hex(router) + ".lock";

  const auto giveUp = std::chrono::steady_clock::now() + wait;
  for (;;) {
    Result<platform::FileLock> lock = platform::FileLock::TryLock(path);
    if (lock.error) return {{}, lock.error};
    if (lock.value.Held()) {
      // A fresh modification time keeps the cookie cache's clean-up of week-old files away from it.
      if (Error error = lock.value.Touch()) return {{}, error};
      return {RouterLock(std::move(lock.value)), {}};
    }
    if (std::chrono::steady_clock::now() >= giveUp) {
      return {{},
              Error::Format("another program is working with router {} (lock file {}); gave up after {} s",
                            router, path, std::chrono::duration_cast<std::chrono::seconds>(wait).count())};
    }
    if (!stop.SleepFor(kRetryInterval))
      return {{}, stop.Check(fmt::format("another program held router {}", router))};
  }
}

}  // namespace mirelo::router
