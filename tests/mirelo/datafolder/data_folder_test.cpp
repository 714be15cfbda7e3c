/*
 * Checks that a private folder below a given base is made on first use, refuses unsafe
 * surroundings by name, and serves files, a key and named locks. The fixture aims one DataFolder
 * at a temporary base, and the tests change the disk behind it through std::filesystem before they
 * call it again. Failures come back as values, so a test compares the error's text or relies on an
 * error converting to true. What must outlast an object lies on disk, so a second DataFolder on
 * the same base can stand for the program's next run.
 */
#include "mirelo/datafolder/data_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "mirelo/datafolder/stale_files.h"
#include "tests/support/temp_directory.h"

namespace mirelo::datafolder {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

class DataFolderTest : public ::testing::Test {
 protected:
  std::string FolderPath() const { return base_.Path() + "/.mirelo"; }
  // A file in the folder last modified `age` ago.
  std::string Aged(const std::string& name, std::chrono::hours age) const {
    const std::string path = FolderPath() + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    // The unnamed stream closes at the end of this statement. A stream still open would write its
    // text later and set the file's time back to now.
    std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    return path;
  }

  testing::TempDirectory base_;
  // The extra "/./" must vanish from the reported paths, since the tests compare them with
  // FolderPath() to the letter. Needs base_ built first, hence the order of the members.
  DataFolder folder_{base_.Path() + "/./"};
};

TEST_F(DataFolderTest, IsMadeForTheOwnerBelowItsBase) {
  const auto path = folder_.Path();
  ASSERT_FALSE(path.error) << path.error.Text();
  EXPECT_EQ(path.value, FolderPath());
  EXPECT_EQ(fs::status(path.value).permissions(), fs::perms::owner_all);
}

TEST_F(DataFolderTest, AFolderOthersCouldReachIntoIsRefusedByName) {
  const std::string target = base_.Path() + "/elsewhere";
  fs::create_directory(target);
  fs::create_directory_symlink(target, FolderPath());
  EXPECT_EQ(folder_.Path().error.Text(), "data folder: " + FolderPath() + " is a symbolic link: refused");
  EXPECT_THAT(folder_.ReadFile("a.json").error.Text(), HasSubstr("symbolic link"));
  EXPECT_TRUE(folder_.Lock("router", 0ms, {}).error);
  EXPECT_TRUE(fs::is_empty(target));

  fs::remove(FolderPath());
  fs::create_directory(FolderPath());
  fs::permissions(FolderPath(), fs::perms::all);
  EXPECT_THAT(folder_.Path().error.Text(), HasSubstr(FolderPath() + " may be written by other users"));

  // Its parents are checked too: below a folder every user may write, it could be swapped.
  fs::remove(FolderPath());
  // perms::all is mode 777 without the sticky bit. The folder itself was removed first, so the
  // refusal has to come from the parent's mode, before anything is made there.
  fs::permissions(base_.Path(), fs::perms::all);
  EXPECT_EQ(folder_.Path().error.Text(), "data folder: " + FolderPath() + " is below " + base_.Path() +
                                             ", which every user may write (mode 777, not sticky): refused");
  EXPECT_FALSE(fs::exists(FolderPath()));
}

TEST_F(DataFolderTest, FilesAreNamedPlainlyAndNeverReachedThroughALink) {
  ASSERT_TRUE(folder_.CreateFileIfMissing("a.json", "{}").value);
  EXPECT_FALSE(folder_.CreateFileIfMissing("a.json", "other").value);
  EXPECT_EQ(folder_.ReadFile("a.json").value, "{}");
  EXPECT_EQ(fs::status(FolderPath() + "/a.json").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  const std::string secret = base_.WriteFile("secret", "not for the program");
  fs::create_symlink(secret, FolderPath() + "/link.json");
  EXPECT_THAT(folder_.ReadFile("link.json").error.Text(), HasSubstr("is a symbolic link: refused"));
  ASSERT_FALSE(folder_.RemoveFile("link.json"));
  EXPECT_TRUE(fs::exists(secret));
  EXPECT_FALSE(folder_.RemoveFile("never-there.json"));

  // "../escape" would land beside the folder, in the base itself, which is where the check after
  // the loop looks for it.
  for (const char* name : {"", "..", "../escape", "sub/file"}) {
    EXPECT_THAT(folder_.CreateFileIfMissing(name, "x").error.Text(), HasSubstr("is not a file name")) << name;
  }
  EXPECT_FALSE(fs::exists(base_.Path() + "/escape"));
}

TEST_F(DataFolderTest, KeyIsMadeOnceKeptPrivateAndNeverCleanedUp) {
  const auto key = folder_.Key();
  ASSERT_FALSE(key.error) << key.error.Text();
  EXPECT_EQ(key.value.size(), 64U);
  const std::string keyPath = FolderPath() + "/folder.key";
  // At 1000 hours the key is far past the age at which other files are removed. A new object
  // follows because the clean-up belongs to an object's first use, and the key must survive that.
  fs::last_write_time(keyPath, fs::file_time_type::clock::now() - 1000h);
  DataFolder nextRun(base_.Path());
  EXPECT_EQ(nextRun.Key().value, key.value);
  EXPECT_TRUE(fs::exists(keyPath));

  fs::permissions(keyPath, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_THAT(DataFolder(base_.Path()).Key().error.Text(), HasSubstr("is open to other users"));
  std::ofstream(keyPath) << "not a key";
  fs::permissions(keyPath, fs::perms::owner_read);
  EXPECT_THAT(DataFolder(base_.Path()).Key().error.Text(), HasSubstr("key file " + keyPath + " is damaged"));
}

TEST_F(DataFolderTest, CleanUpRunsAtTheFirstUseOnly) {
  const std::string first = Aged("first.json", 200h);
  ASSERT_FALSE(folder_.Path().error);
  EXPECT_FALSE(fs::exists(first));
  // Just as old as the first file, but written after the clean-up has run, so the second call to
  // Path() must leave it.
  const std::string later = Aged("later.json", 200h);
  ASSERT_FALSE(folder_.Path().error);
  EXPECT_TRUE(fs::exists(later));
}

TEST(StaleFiles, WeekOldFilesGoButFoldersHeldLocksAndTheKeptFileStay) {
  const testing::TempDirectory folder;
  // One fixed time serves both the files' ages and the call, so 167 h stays just under the limit
  // and 168 h, exactly seven days, just reaches it however slowly the test runs.
  const auto now = std::chrono::system_clock::now();
  const auto aged = [&](const std::string& name, std::chrono::hours age) {
    const std::string path = folder.WriteFile(name, "{}");
    fs::last_write_time(path, std::chrono::file_clock::from_sys(now - age));
    return path;
  };
  const std::string fresh = aged("fresh.json", 167h);
  const std::string stale = aged("stale.json", 168h);
  const std::string nestedStale = aged("sub/old.json", 200h);
  const std::string nestedFresh = aged("sub/new.json", 1h);
  const std::string freeLock = aged("free.lock", 200h);
  const std::string heldLock = aged("held.lock", 200h);
  const auto held = platform::FileLock::TryLock(heldLock);
  ASSERT_TRUE(held.value.Held());
  // Set after the files in "sub" were written, since adding a file renews its folder's time. The
  // folder now looks old itself and must still stay.
  fs::last_write_time(folder.Path() + "/sub", std::chrono::file_clock::from_sys(now - 1000h));

  const std::string key = aged("folder.key", 1000h);
  ASSERT_FALSE(RemoveStaleFiles(folder.Path(), now, "folder.key"));
  EXPECT_TRUE(fs::exists(key));
  for (const auto& [path, kept] :
       {std::pair{fresh, true}, std::pair{stale, false}, std::pair{nestedStale, false},
        std::pair{nestedFresh, true}, std::pair{freeLock, false}, std::pair{heldLock, true}}) {
    EXPECT_EQ(fs::exists(path), kept) << path;
  }
  EXPECT_TRUE(fs::is_directory(folder.Path() + "/sub"));
}

TEST_F(DataFolderTest, LockKeepsASecondHolderWaitingUntilTheFirstLetsGo) {
  FolderLock first = folder_.Lock("router", 0ms, {});
  ASSERT_FALSE(first.error) << first.error.Text();
  const std::string path = FolderPath() + "/router.lock";
  EXPECT_GT(fs::last_write_time(path), fs::file_time_type::clock::now() - 1h);

  // The same object in the same process is refused too, so a lock belongs to the FolderLock that
  // took it, not to the process.
  const FolderLock busy = folder_.Lock("router", 0ms, {});
  EXPECT_TRUE(busy.busy);
  EXPECT_EQ(busy.error.Text(),
            "lock file " + path + " is held by another program; gave up after waiting 0 s");
  EXPECT_FALSE(busy.lock.Held());

  std::stop_source stop;
  // Stopped before the call, so the one-hour wait must end at once. The result is a stop and not
  // `busy`, which lets a caller tell the two apart.
  stop.request_stop();
  const FolderLock stopped = folder_.Lock("router", 1h, operation::StopCondition(stop.get_token()));
  EXPECT_FALSE(stopped.busy);
  EXPECT_THAT(stopped.error.Text(), HasSubstr("the operation was stopped (waiting for lock file " + path));

  // Another name is another lock.
  EXPECT_FALSE(folder_.Lock("other-router", 0ms, {}).error);

  std::thread release([&] {
    std::this_thread::sleep_for(300ms);
    first = {};
  });
  const FolderLock second = folder_.Lock("router", 1h, {});
  // Joined before any check: a thread still joinable when it is destroyed ends the whole test
  // program.
  release.join();
  EXPECT_FALSE(second.error) << second.error.Text();
  EXPECT_TRUE(second.lock.Held());
}

}  // namespace
}  // namespace mirelo::datafolder
