#include <gtest/gtest.h>

#include "mirelo/platform/file_lock.h"
#include "tests/mirelo/platform/windows_child.h"
#include "tests/mirelo/platform/windows_folder.h"

namespace {

using mirelo::platform::FileLock;
using mirelo::testing::ChildArgument;
using mirelo::testing::RunChildTest;

// The child's answer, as its exit code.
constexpr DWORD kChildHeldTheLock = 10;
constexpr DWORD kChildWasKeptOut = 11;

// Run by the next test in a process of its own: tries the lock its parent names and says how it went.
TEST(FileLockChild, TriesTheLockItsParentNames) {
  const std::optional<std::string> path = ChildArgument();
  if (!path) GTEST_SKIP() << "runs only as the child of FileLockWindows.KeepsAnotherProcessOut";
  const auto lock = FileLock::TryLock(*path);
  if (lock.error) ::ExitProcess(1);
  ::ExitProcess(lock.value.Held() ? kChildHeldTheLock : kChildWasKeptOut);
}

TEST(FileLockWindows, KeepsAnotherProcessOut) {
  const mirelo::testing::WindowsFolder folder;
  const std::string path = folder.Path(L"роутер.lock");
  auto held = FileLock::TryLock(path);
  ASSERT_FALSE(held.error) << held.error.Text();
  ASSERT_TRUE(held.value.Held());
  EXPECT_EQ(RunChildTest("FileLockChild.*", path), kChildWasKeptOut);

  held.value = FileLock();
  EXPECT_EQ(RunChildTest("FileLockChild.*", path), kChildHeldTheLock);
  // The child's lock went with the child.
  EXPECT_TRUE(FileLock::TryLock(path).value.Held());
}

}  // namespace
