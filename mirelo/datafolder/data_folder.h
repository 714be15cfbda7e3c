#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "mirelo/errors/error.h"
#include "mirelo/operation/stop_condition.h"
#include "mirelo/platform/file_lock.h"

namespace mirelo::datafolder {

// A lock on a lock file of the data folder, or why it is not held.
struct [[nodiscard]] FolderLock {
  // Held when there is no error; let go when this object goes.
  platform::FileLock lock;
  // The lock file.
  std::string path;
  // Another holder (this program or another) kept it for the whole wait.
  bool busy = false;
  // Busy (the text names the lock file and the wait), stopped, or the file could not be used.
  Error error;
};

// The program's own folder, ".mirelo" in the user's home folder: the cookie files, the lock files
// and the key that names the cookie files. A
// program holds one object per folder for its whole run (shared by its sessions), because the week-old
// clean-up runs once per object: at the first use.
//
// Every use makes the folder when it is missing (for the user alone) and checks it: a folder that is
// a symbolic link, belongs to another user or may be written by others is refused with an error
// naming it. Files in it are named plainly (no separators) and never reached through a symbolic link.
class DataFolder {
 public:
  // The folder below `base` (cleaned of redundant separators, "." and ".."), or below the user's
  // home folder when `base` is empty. Nothing is touched before the first use.
  explicit DataFolder(std::string base = {});
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  // The folder's path, made and checked; the first successful call also runs the clean-up.
  [[nodiscard]] Result<std::string> Path();

  [[nodiscard]] Result<std::string> ReadFile(std::string_view name);
  // Creates the file whole with the content unless something has that name already; true when made.
  [[nodiscard]] Result<bool> CreateFileIfMissing(std::string_view name, std::string_view content);
  // Removes the file; a file that is not there is no error.
  [[nodiscard]] Error RemoveFile(std::string_view name);

  // The folder's secret key, made on first need and kept in the folder for the user alone (the
  // clean-up leaves it), so that file names can be digests that nobody without the key can compute.
  [[nodiscard]] Result<std::string> Key();

  // Takes the exclusive lock "<name>.lock", waiting at most `wait` while another holder has it and
  // giving up early when the stop says so. The lock file's modification time is set to the present,
  // and the clean-up never removes a held lock.
  FolderLock Lock(std::string_view name, std::chrono::milliseconds wait,
                  const operation::StopCondition& stop);

 private:
  [[nodiscard]] Result<std::string> FilePath(std::string_view name);

  const std::string base_;
  std::mutex mutex_;  // guards the two below
  bool cleanedUp_ = false;
  std::string key_;
};

}  // namespace mirelo::datafolder
