#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "mirelo/errors/error.h"

namespace mirelo::platform {

// An exclusive lock on a lock file, shared with other programs through the operating system: while
// one object holds it, no other (in this process or another) can. The system lets go of it when the
// process ends, however it ends.
class FileLock {
 public:
  FileLock();
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;

  // Opens the lock file (created for the user alone when missing, a symbolic link refused) and tries
  // once to lock it. When another holder has it, the result is a lock not held, with no error.
  [[nodiscard]] static Result<FileLock> TryLock(const std::string& path);
  // Tries again and again until the lock is held or `wait` has passed, calling `pause` between tries;
  // `pause` sleeps for the interval it is given and may end the waiting early by answering false. When
  // the lock did not come, the result is a lock not held, with no error.
  [[nodiscard]] static Result<FileLock> LockWithin(
      const std::string& path, std::chrono::milliseconds wait,
      const std::function<bool(std::chrono::milliseconds)>& pause);

  bool Held() const { return handle_ != nullptr; }
  // Marks the present as the lock file's modification time.
  [[nodiscard]] Error Touch() const;

 private:
  struct Handle;
  explicit FileLock(std::unique_ptr<Handle> handle);

  std::unique_ptr<Handle> handle_;
};

// Removes a lock file that nobody holds, taking its lock for the moment of removal so that no holder
// loses a file it holds; a file that is held stays. Result true when it was removed.
[[nodiscard]] Result<bool> RemoveLockFileIfFree(const std::string& path);

}  // namespace mirelo::platform
