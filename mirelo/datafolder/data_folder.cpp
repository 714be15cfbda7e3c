/*
 * Keeps private files in one folder below a given base or the home directory. File access by name
 * runs through FilePath, which accepts plain names only and calls Path to make the folder, so
 * callers need no setup call. Path also removes stale files until that has succeeded once. This
 * flag and the key, cached after its first reading, are shared between threads under one mutex.
 * Failures come back as values.
 */
#include "mirelo/datafolder/data_folder.h"

#include <filesystem>

#include "mirelo/crypto/digest.h"
#include "mirelo/datafolder/stale_files.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/home.h"
#include "mirelo/platform/path_text.h"
#include "mirelo/platform/random.h"

namespace mirelo::datafolder {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = ".mirelo";
constexpr const char* kKeyName = "folder.key";
constexpr std::size_t kKeyBytes = 32;

// Works on the text alone, without looking at the disk: "/x/b/../c/" becomes "/x/c". The size
// check keeps a lone "/" from becoming empty.
std::string CleanPath(const std::string& path) {
  std::string cleaned = platform::Utf8FromPath(platform::PathFromUtf8(path).lexically_normal());
  if (cleaned.size() > 1 && cleaned.ends_with('/')) cleaned.pop_back();
  return cleaned.empty() ? "." : cleaned;
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

// The key as kept in its file: hexadecimal text of the random bytes.
bool IsKeyText(std::string_view text) {
  // Exactly 64 lowercase digits, the form HexText writes; even a newline added at the end makes
  // the key invalid.
  return text.size() == 2 * kKeyBytes && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

DataFolder::DataFolder(std::string base) : base_(std::move(base)) {}

Result<std::string> DataFolder::Path() {
  Result<std::string> base =
      base_.empty() ? platform::HomeDirectory() : Result<std::string>{CleanPath(base_), {}};
  if (base.error) return base;
  std::string path = base.value + "/" + kFolderName;
  if (Error error = platform::MakePrivateFolder(path)) return {{}, Error::Wrap("data folder", error)};

  const std::scoped_lock lock(mutex_);
  if (!cleanedUp_) {
    if (Error error = RemoveStaleFiles(path, std::chrono::system_clock::now(), kKeyName)) return {{}, error};
    // Set only after success, so a failed removal fails this call and is tried again by the next.
    cleanedUp_ = true;
  }
  return {std::move(path), {}};
}

Result<std::string> DataFolder::FilePath(std::string_view name) {
  if (!IsPlainName(name)) return {{}, Error::Format("\"{}\" is not a file name of the data folder", name)};
  Result<std::string> folder = Path();
  if (folder.error) return folder;
  return {folder.value + "/" + std::string(name), {}};
}

Result<std::string> DataFolder::ReadFile(std::string_view name) {
  Result<std::string> path = FilePath(name);
  if (path.error) return path;
  return platform::ReadWholeFile(path.value, {.followLinks = false});
}

Result<bool> DataFolder::CreateFileIfMissing(std::string_view name, std::string_view content) {
  Result<std::string> path = FilePath(name);
  if (path.error) return {false, path.error};
  return platform::CreatePrivateFileIfMissing(path.value, content);
}

Error DataFolder::RemoveFile(std::string_view name) {
  Result<std::string> path = FilePath(name);
  if (path.error) return path.error;
  std::error_code failure;
  // A file that does not exist is no failure here, so removing it twice succeeds.
  fs::remove(platform::PathFromUtf8(path.value), failure);
  if (failure) return Error::Format("remove {}: {}", path.value, failure.message());
  return {};
}

Result<std::string> DataFolder::Key() {
  {
    // The lock ends with this block because the calls below reach Path, which takes the same
    // mutex.
    const std::scoped_lock lock(mutex_);
    if (!key_.empty()) return {key_, {}};
  }
  Result<std::string> random = platform::RandomBytes(kKeyBytes);
  if (random.error) return random;
  // Made whole or not at all: two programs starting at once agree on the one that was made first.
  if (Error error = CreateFileIfMissing(kKeyName, crypto::HexText(random.value)).error) return {{}, error};
  Result<std::string> path = FilePath(kKeyName);
  if (path.error) return path;
  // The key is read back, not taken from the random bytes above: if the file already existed,
  // those bytes are dropped and the stored key counts.
  Result<std::string> key = platform::ReadWholeFile(
      path.value, {.followLinks = false, .ownerOnly = true, .maxBytes = 2 * kKeyBytes});
  if (key.error) return key;
  if (!IsKeyText(key.value)) {
    return {
        {},
        Error::Format("key file {} is damaged (delete it: the cookie files are then named anew and the next "
                      "connection signs in again)",
                      path.value)};
  }
  const std::scoped_lock lock(mutex_);
  key_ = key.value;
  return {key_, {}};
}

// Ends in one of three ways: the lock is held, an error is given, or busy is set with an error
// because the wait ran out.
FolderLock DataFolder::Lock(std::string_view name, std::chrono::milliseconds wait,
                            const operation::StopCondition& stop) {
  Result<std::string> path = FilePath(std::string(name) + ".lock");
  if (path.error) return {.error = path.error};
  // Pauses between attempts go through the stop condition, so a stop can cut the wait short.
  Result<platform::FileLock> taken = platform::FileLock::LockWithin(
      path.value, wait, [&stop](std::chrono::milliseconds interval) { return stop.SleepFor(interval); });
  if (taken.error) return {.path = path.value, .error = taken.error};
  if (taken.value.Held()) {
    if (Error error = taken.value.Touch()) return {.path = path.value, .error = error};
    return {.lock = std::move(taken.value), .path = std::move(path.value)};
  }
  // A lock not taken may mean a stop or a timeout; the stop is checked first so that it is not
  // reported as busy.
  if (Error stopped = stop.Check("waiting for lock file " + path.value)) {
    return {.path = path.value, .error = stopped};
  }
  // Whole seconds, rounded down: a wait of 1500 ms is reported as 1 s.
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
  return {.path = path.value,
          .busy = true,
          .error = Error::Format("lock file {} is held by another program; gave up after waiting {} s",
                                 path.value, waited)};
}

}  // namespace mirelo::datafolder
