/*
 * Checks the lock file through its life: taken by one holder, refused to a second, refreshed,
 * released and removed. TryLock keeps two outcomes apart: a lock held elsewhere is no error but a
 * value that is not Held, while a path it refuses gives an error.
 */
#include "mirelo/platform/file_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using mirelo::platform::FileLock;
using mirelo::platform::RemoveLockFileIfFree;

TEST(FileLock, OneHolderAtATimeAndTheFileGoesOnlyWhenFree) {
  const mirelo::testing::TempDirectory directory;
  const std::string path = directory.Path() + "/router.lock";
  auto first = FileLock::TryLock(path);
  ASSERT_FALSE(first.error) << first.error.Text();
  ASSERT_TRUE(first.value.Held());
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // Another holder, even in this process, is kept out; the file of a held lock stays.
  const auto second = FileLock::TryLock(path);
  ASSERT_FALSE(second.error);
  EXPECT_FALSE(second.value.Held());
  EXPECT_FALSE(RemoveLockFileIfFree(path).value);
  EXPECT_TRUE(fs::exists(path));

  // The file is made 1000 hours old, so a time within the last hour can only come from Touch.
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1000));
  ASSERT_FALSE(first.value.Touch());
  EXPECT_GT(fs::last_write_time(path), fs::file_time_type::clock::now() - std::chrono::hours(1));

  // Assigning an empty lock releases the held one, after which the file may be removed.
  first.value = FileLock();
  const auto removed = RemoveLockFileIfFree(path);
  ASSERT_FALSE(removed.error);
  EXPECT_TRUE(removed.value);
  EXPECT_FALSE(fs::exists(path));
  // With the file already gone there is nothing to remove, and the answer is false.
  EXPECT_FALSE(RemoveLockFileIfFree(path).value);
  EXPECT_TRUE(FileLock::TryLock(path).value.Held());
}

TEST(FileLock, ALinkIsNotALockFile) {
  const mirelo::testing::TempDirectory directory;
  const std::string target = directory.WriteFile("elsewhere", "");
  const std::string link = directory.Path() + "/router.lock";
  // The target is an ordinary file, so the link itself is the reason for the refusal.
  fs::create_symlink(target, link);
  EXPECT_EQ(FileLock::TryLock(link).error.Text(), link + " is a symbolic link: refused");
  EXPECT_TRUE(RemoveLockFileIfFree(link).error);
}

}  // namespace
