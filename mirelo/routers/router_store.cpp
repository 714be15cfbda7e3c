/*
 * Keeps the router list in a JSON file and lets several programs change it in turn. Load reads and
 * parses the file without taking the lock. Change makes the folder, takes the lock, calls Load,
 * runs the caller's edit on the list in memory and replaces the file, stopping at the first error.
 */
#include "mirelo/routers/router_store.h"

#include <filesystem>
#include <thread>

#include "mirelo/platform/file_lock.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/home.h"
#include "mirelo/platform/path_text.h"
#include "mirelo/routers/routers_file.h"

namespace mirelo::routers {
namespace {

namespace fs = std::filesystem;

// 1 MiB (1,048,576 bytes), the limit Load gives the read.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;

Error Refused(const std::string& path, const ParsedRoutersFile& parsed) {
  const char* what =
      parsed.refusal == FileRefusal::NewerFormat ? "was written by a newer program" : "is damaged";
  return Error::Format("saved routers file {} {} ({}); it was left as it is", path, what, parsed.reason);
}

// The lock of the file's changes, waiting at most `wait` while another program holds it.
Result<platform::FileLock> TakeLock(const std::string& path, std::chrono::milliseconds wait) {
  // The lock has a file of its own, such as routers.json.lock, because a change replaces the list
  // file and a lock on that would stay with the replaced one.
  const std::string lockPath = path + ".lock";
  Result<platform::FileLock> taken = platform::FileLock::LockWithin(lockPath, wait, [](auto interval) {
    std::this_thread::sleep_for(interval);
    return true;
  });
  // Neither an error nor a held lock means that the wait ran out, which gets its own message
  // below.
  if (taken.error || taken.value.Held()) return taken;
  return {{},
          Error::Format("saved routers file {} is being changed by another program (lock file {}); gave "
                        "up after waiting {} ms",
                        path, lockPath, wait.count())};
}

}  // namespace

Result<std::string> RouterStore::DefaultPath() {
  Result<std::string> config = platform::ConfigDirectory();
  if (config.error) return config;
  return {config.value + "/mireloui/routers.json", {}};
}

RouterStore::RouterStore(std::string path, std::chrono::milliseconds lockWait)
    : path_(std::move(path)), lockWait_(lockWait) {}

Result<RouterList> RouterStore::Load() const {
  std::error_code failure;
  // symlink_status does not follow links, so a link whose target is gone counts as present and
  // goes on to the read, which does not follow links either.
  if (!fs::exists(fs::symlink_status(platform::PathFromUtf8(path_), failure))) return {};
  Result<std::string> text =
      platform::ReadWholeFile(path_, {.followLinks = false, .ownerOnly = true, .maxBytes = kMaxFileBytes});
  if (text.error) return {{}, Error::Wrap("saved routers", text.error)};
  ParsedRoutersFile parsed = ParseRoutersFile(text.value);
  // Change calls Load too, so a refused file also stops it before anything is written.
  if (parsed.refusal != FileRefusal::None) return {{}, Refused(path_, parsed)};
  return {std::move(parsed.routers), {}};
}

Error RouterStore::Change(const std::function<Error(RouterList&)>& change) const {
  // The folder comes first because the lock file is created in it.
  if (Error error =
          platform::MakePrivateFolder(platform::Utf8FromPath(platform::PathFromUtf8(path_).parent_path()))) {
    return Error::Wrap("saved routers", error);
  }
  const Result<platform::FileLock> lock = TakeLock(path_, lockWait_);
  if (lock.error) return lock.error;
  // Read after the lock is taken: if two programs each add a router, the second starts from the
  // first one's list and does not drop its entry.
  Result<RouterList> routers = Load();
  if (routers.error) return routers.error;
  if (Error error = change(routers.value)) return error;
  if (Error error = platform::ReplacePrivateFile(path_, RoutersFileText(routers.value))) {
    return Error::Wrap("saved routers", error);
  }
  return {};
}

}  // namespace mirelo::routers
