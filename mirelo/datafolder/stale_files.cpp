/*
 * Deletes the files in a folder tree whose age has reached kStaleAge. RemoveStaleFiles picks them
 * by path and modification time, and RemoveStale sends lock files through the platform's own
 * removal and deletes the others directly.
 */
#include "mirelo/datafolder/stale_files.h"

#include <filesystem>

#include "mirelo/platform/file_lock.h"
#include "mirelo/platform/path_text.h"

namespace mirelo::datafolder {
namespace {

namespace fs = std::filesystem;

bool IsLockFile(const fs::directory_entry& entry, std::error_code& failure) {
  return entry.path().extension() == ".lock" && !entry.is_symlink(failure);
}

// Removes a stale file; a lock file only when nobody holds it.
Error RemoveStale(const fs::directory_entry& entry, std::error_code& failure) {
  if (IsLockFile(entry, failure))
    return platform::RemoveLockFileIfFree(platform::Utf8FromPath(entry.path())).error;
  if (!failure) fs::remove(entry.path(), failure);
  return {};
}

}  // namespace

Error RemoveStaleFiles(const std::string& folder, std::chrono::system_clock::time_point now,
                       const std::string& kept) {
  // Built from the same folder text as the iterator's root, because the comparison below goes by
  // path text, not by file identity.
  const fs::path keptPath = platform::PathFromUtf8(folder) / platform::PathFromUtf8(kept);
  std::error_code failure;
  fs::recursive_directory_iterator entries(platform::PathFromUtf8(folder), failure);
  for (; !failure && entries != fs::recursive_directory_iterator(); entries.increment(failure)) {
    const fs::directory_entry& entry = *entries;
    if (entry.is_directory(failure) || failure || entry.path() == keptPath) continue;
    const auto modified = entry.last_write_time(failure);
    // Leaves at once, since the loop's increment would overwrite this failure.
    if (failure) break;
    // A file 167 hours old stays and one of exactly 168 goes; a time in the future gives a
    // negative age and stays.
    if (now - std::chrono::file_clock::to_sys(modified) < kStaleAge) continue;
    if (Error error = RemoveStale(entry, failure)) return Error::Wrap("clean up " + folder, error);
  }
  if (failure) return Error::Format("clean up {}: {}", folder, failure.message());
  return {};
}

}  // namespace mirelo::datafolder
