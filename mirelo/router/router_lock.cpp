/*
 * Takes the lock that keeps two programs off one router and words the failure. Acquire tells three
 * apart: the wait ran out, the stop ended it, or locking itself failed.
 */
#include "mirelo/router/router_lock.h"

#include <fmt/format.h>

#include "mirelo/crypto/digest.h"
#include "mirelo/router/router_key.h"

namespace mirelo::router {

Result<RouterLock> RouterLock::Acquire(datafolder::DataFolder& folder, const config::RouterSettings& settings,
                                       std::chrono::milliseconds wait, const operation::StopCondition& stop) {
  const std::string router = RouterKey(settings.URL);
  datafolder::FolderLock taken = folder.Lock(crypto::Md5Hex(router), wait, stop);
  if (taken.busy) {
    return {
        {},
        Error::Format("another program is working with router {} (lock file {}); gave up after {} s", router,
                      taken.path, std::chrono::duration_cast<std::chrono::seconds>(wait).count())};
  }
  // With the stop due, its own error is reported in place of the one from the lock.
  if (taken.error && stop.Due())
    return {{}, stop.Check(fmt::format("another program held router {}", router))};
  if (taken.error) return {{}, taken.error};
  return {RouterLock(std::move(taken.lock)), {}};
}

}  // namespace mirelo::router
