/*
 * Takes a data folder through its whole life below a Cyrillic folder name: made, given a key and a
 * file, cleaned of stale files, and emptied of the file again. The program's own calls take UTF-8
 * paths, while std::filesystem gets them as UTF-16, so a path spelled wrongly on either side would
 * miss the file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "mirelo/datafolder/data_folder.h"
#include "mirelo/datafolder/stale_files.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/support_windows.h"
#include "tests/mirelo/platform/windows_folder.h"

namespace {

namespace fs = std::filesystem;
using mirelo::platform::Utf16;

// The program's folder under a Cyrillic profile: made, used and cleaned through the same paths.
TEST(DataFolderWindows, WorksBelowACyrillicFolder) {
  const mirelo::testing::WindowsFolder base;
  mirelo::datafolder::DataFolder folder(base.Path(L"Иван"));
  const auto path = folder.Path();
  ASSERT_FALSE(path.error) << path.error.Text();
  EXPECT_TRUE(fs::is_directory(Utf16(path.value)));
  ASSERT_FALSE(folder.Key().error);

  const auto created = folder.CreateFileIfMissing("сессия", "cookie");
  ASSERT_FALSE(created.error) << created.error.Text();
  EXPECT_EQ(folder.ReadFile("сессия").value, "cookie");

  // A week-old file goes at the clean-up; the key stays.
  const fs::path old = fs::path(Utf16(path.value)) / L"старый";
  ASSERT_FALSE(mirelo::platform::ReplacePrivateFile(mirelo::platform::Utf8(old.native()), "x"));
  // Twice the stale age puts the file well past the limit, whatever the clock's precision.
  fs::last_write_time(old, fs::file_time_type::clock::now() - mirelo::datafolder::kStaleAge * 2);
  // The last argument names the file that the clean-up has to spare.
  ASSERT_FALSE(
      mirelo::datafolder::RemoveStaleFiles(path.value, std::chrono::system_clock::now(), "folder.key"));
  EXPECT_FALSE(fs::exists(old));
  EXPECT_FALSE(folder.Key().value.empty());

  ASSERT_FALSE(folder.RemoveFile("сессия"));
  EXPECT_TRUE(folder.ReadFile("сессия").error);
}

}  // namespace
