/*
 * Holds an exclusive flock on a per-router file for as long as a RouterLock object owns the open
 * descriptor. Acquire picks the folder, creates it, opens the file and then polls for the lock
 * until it succeeds, the wait runs out or the stop ends it. Moving hands the descriptor on, and
 * closing it releases the lock.
 */
#include "cli/router_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "mirelo/crypto/digest.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/home.h"

namespace mirelo::cli {
namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(100);

// The cookie cache's folder: the settings' data folder, else ~/.mirelo.
Result<std::string> LockDirectory(const config::RouterSettings& settings) {
  if (!settings.DataDir.empty()) return {settings.DataDir + "/.mirelo", {}};
  Result<std::string> home = platform::HomeDirectory();
  if (home.error) return home;
  return {home.value + "/.mirelo", {}};
}

// Reads errno, so it must be called before anything else can change it.
Error SystemError(std::string_view operation, const std::string& path) {
  return Error::Format("{} {}: {}", operation, path, std::strerror(errno));
}

}  // namespace

RouterLock::~RouterLock() {
  // The file itself stays on disk for the next run; -1 marks an object that owns nothing.
  if (descriptor_ >= 0) ::close(descriptor_);
}

RouterLock::RouterLock(RouterLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

RouterLock& RouterLock::operator=(RouterLock&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

Result<RouterLock> RouterLock::Acquire(const config::RouterSettings& settings, std::chrono::milliseconds wait,
                                       const operation::StopCondition& stop) {
  Result<std::string> directory = LockDirectory(settings);
  if (directory.error) return {{}, directory.error};
  if (Error error = platform::MakePrivateFolder(directory.value)) return {{}, error};
  const std::string path = directory.value + "/" + crypto::Md5Hex(settings.URL) + ".lock";
  // Owned at once, so every early return below closes it. O_CLOEXEC keeps a program started from
  // this process from inheriting the descriptor and with it the lock.
  RouterLock lock(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.descriptor_ < 0) return {{}, SystemError("open", path)};

  const auto giveUp = std::chrono::steady_clock::now() + wait;
  // The lock is tried without blocking so that the deadline and the stop are both looked at
  // between tries; a wait of zero still gets one try.
  while (::flock(lock.descriptor_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return {{}, SystemError("lock", path)};
    if (std::chrono::steady_clock::now() >= giveUp) {
      return {
          {},
          Error::Format("another mirelo run is using {} (lock file {}); gave up after waiting {} s",
                        settings.URL, path, std::chrono::duration_cast<std::chrono::seconds>(wait).count())};
    }
    if (!stop.SleepFor(kRetryInterval)) return {{}, stop.Check("waiting for another run to finish")};
  }
  // A fresh modification time keeps the cookie cache's clean-up of week-old files away from it.
  ::futimens(lock.descriptor_, nullptr);
  return {std::move(lock), {}};
}

}  // namespace mirelo::cli
