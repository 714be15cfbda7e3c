/*
 * Checks reading, private folders and private files on a real POSIX file system, where modes,
 * owners and links decide the outcome. The fixture lays out files, folders and links in a
 * temporary directory; the tests then call the platform functions and compare error texts,
 * contents and permission bits. The refusals that depend on what lies above a folder are tables of
 * a path and its expected text, run through one shared helper. Whatever needs a second owner runs
 * only as root, since no one else can give files away.
 */
#include "mirelo/platform/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using mirelo::Error;
using mirelo::platform::ReadRules;
using mirelo::platform::ReadWholeFile;
using ::testing::HasSubstr;

// Who the tests run as decides whether a file of another user can be made.
constexpr uid_t kOtherUser = 65534;

// lstat looks at a link itself and not its target, so a link still in place would not pass for the
// file that should have replaced it. The mask drops the file type and the sticky bit: 01777 comes
// back as 0777.
mode_t PermissionsOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

class PlatformFiles : public ::testing::Test {
 protected:
  // The chmod after the write sets the mode exactly; a mode passed at creation would be cut by the
  // process's mask.
  std::string Write(const std::string& name, const std::string& content, mode_t mode = 0600) const {
    const std::string path = directory_.WriteFile(name, content);
    ::chmod(path.c_str(), mode);
    return path;
  }
  // A folder below the test's own, with the mode as given, whatever the mask, and the owner and group
  // given (-1 keeps them).
  std::string Folder(const std::string& name, mode_t mode, uid_t owner = -1, gid_t group = -1) const {
    const std::string path = directory_.Path() + "/" + name;
    fs::create_directory(path);
    // The -1 defaults become the largest uid_t and gid_t, which chown takes as "leave as is", so
    // the call also succeeds without root. The mode is set afterwards because chown may clear mode
    // bits.
    EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
    ::chmod(path.c_str(), mode);
    return path;
  }
  std::string Link(const std::string& name, const std::string& target) const {
    const std::string path = directory_.Path() + "/" + name;
    // The target is stored as text and need not exist. A relative one is resolved from the folder
    // the link is in, not from the current directory.
    fs::create_symlink(target, path);
    return path;
  }

  // The framework builds a new fixture object for every test, so this directory is made anew each
  // time and no test sees another's files.
  mirelo::testing::TempDirectory directory_;
};

TEST_F(PlatformFiles, ReadingChecksWhatTheRulesAskFor) {
  // The length is given because a plain literal would end at the zero byte, after "a". The six
  // bytes are a, zero, b, CR, LF and 0xff.
  const std::string bytes("a\0b\r\n\xff", 6);
  const std::string file = Write("f.bin", bytes);
  const std::string loose = Write("loose", "secret", 0640);
  const std::string link = Link("link", file);
  const std::string fifo = directory_.Path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const ReadRules noLinks{.followLinks = false};
  const ReadRules ownerOnly{.followLinks = false, .ownerOnly = true};
  struct Case {
    std::string path;
    ReadRules rules;
    const char* error;  // empty: read whole
  };
  // The size limit is inclusive: "secret" has 6 bytes, so it is refused at 5 and read at 6. That
  // last case also shows that mode 640 matters only under ownerOnly.
  const std::vector<Case> cases = {
      {file, {}, ""},
      {link, {}, ""},
      {file, ownerOnly, ""},
      {link, noLinks, "is a symbolic link: refused"},
      {directory_.Path(), {}, "Is a directory"},
      {directory_.Path() + "/missing", {}, "No such file"},
      // A pipe without a writer and a device would be read for ever.
      {fifo, {}, "is not a regular file: refused"},
      {"/dev/zero", {}, "is not a regular file: refused"},
      {loose, ownerOnly, "is open to other users (mode 640); allow its owner only: chmod 600"},
      {loose, {.maxBytes = 5}, "is larger than 5 bytes: refused"},
      {loose, {.maxBytes = 6}, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path + " " + test.error);
    const auto read = ReadWholeFile(test.path, test.rules);
    if (*test.error == '\0') {
      ASSERT_FALSE(read.error) << read.error.Text();
      EXPECT_FALSE(read.value.empty());
    } else {
      EXPECT_THAT(read.error.Text(), HasSubstr(test.error));
      EXPECT_THAT(read.error.Text(), HasSubstr(test.path));
    }
  }
  // Comparing every byte shows that the read neither stops at the zero nor changes the line
  // ending.
  EXPECT_EQ(ReadWholeFile(file).value, bytes);
}

TEST_F(PlatformFiles, ReadingAFileOfAnotherUserIsRefusedWhenOnlyTheOwnersMayBeRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string file = Write("theirs", "x");
  ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_THAT(ReadWholeFile(file, {.ownerOnly = true}).error.Text(),
              HasSubstr("belongs to another user: refused"));
  // The owner is looked at only under ownerOnly; without it root reads the same file.
  EXPECT_FALSE(ReadWholeFile(file).error);
}

TEST_F(PlatformFiles, ALongReadStopsWhenAskedTo) {
  // 3 << 20 is 3 MiB, enough for the reader to ask more than once before it is done.
  const std::string big = Write("big", std::string(3 << 20, 'x'));
  int asked = 0;
  const auto read = ReadWholeFile(big, {.checkStop = [&] {
                                    ++asked;
                                    // The first question lets the read go on and the second stops
                                    // it. The count staying at 2 shows that nothing is asked after
                                    // the stop, and the caller's own error comes back unchanged.
                                    return asked == 2 ? Error::New("stopped") : Error();
                                  }});
  EXPECT_EQ(read.error.Text(), "stopped");
  EXPECT_EQ(asked, 2);
}

TEST_F(PlatformFiles, PrivateFolderIsMadeForTheOwnerAndRefusedWhenOthersCouldReachIn) {
  // Neither a nor a/b exists yet, so the folders made on the way must get mode 0700 too, not just
  // the last one.
  const std::string made = directory_.Path() + "/a/b/private";
  ASSERT_FALSE(mirelo::platform::MakePrivateFolder(made));
  EXPECT_EQ(PermissionsOf(made), 0700U);
  EXPECT_EQ(PermissionsOf(directory_.Path() + "/a"), 0700U);
  // A second call finds the folder in place and succeeds, so callers may repeat it.
  EXPECT_FALSE(mirelo::platform::MakePrivateFolder(made));

  // Others may list a 0755 folder but not change it, which is accepted for a folder that already
  // exists. Write access for the group alone, 0770 below, is enough for a refusal.
  const std::string readable = directory_.Path() + "/readable";
  fs::create_directory(readable);
  ::chmod(readable.c_str(), 0755);
  EXPECT_FALSE(mirelo::platform::MakePrivateFolder(readable));

  const std::string shared = directory_.Path() + "/shared";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 0770);
  EXPECT_THAT(mirelo::platform::MakePrivateFolder(shared).Text(),
              HasSubstr(shared + " may be written by other users (mode 770): refused"));

  // The link leads to a folder that was accepted above, so only the link itself can be the reason
  // for the refusal.
  const std::string link = Link("link", made);
  EXPECT_EQ(mirelo::platform::MakePrivateFolder(link).Text(), link + " is a symbolic link: refused");

  // A regular file stands where a parent folder is needed; the error must name that file.
  const std::string file = Write("file", "x");
  EXPECT_THAT(mirelo::platform::MakePrivateFolder(file + "/below").Text(), HasSubstr(file));

  if (::geteuid() != 0) return;  // only root can give a folder to another user
  const std::string theirs = directory_.Path() + "/theirs";
  fs::create_directory(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(mirelo::platform::MakePrivateFolder(theirs).Text(), theirs + " belongs to another user: refused");
}

// Each case makes the private folder at a path below folders set up one way; what is above decides.
struct AboveCase {
  std::string folder;
  std::string refusal;  // empty: made
};

// The cases run in order on one directory, and folders made by earlier ones stay: the to-sticky
// case reaches the folder that the sticky case has made. The function returns void because
// ASSERT_FALSE leaves it by a plain return, which skips the remaining cases.
void ExpectMadeOrRefused(const std::vector<AboveCase>& cases) {
  for (const AboveCase& test : cases) {
    SCOPED_TRACE(test.folder);
    const Error error = mirelo::platform::MakePrivateFolder(test.folder);
    if (test.refusal.empty()) {
      ASSERT_FALSE(error) << error.Text();
      EXPECT_EQ(PermissionsOf(test.folder), 0700U);
    } else {
      EXPECT_EQ(error.Text(), test.refusal);
      // Nothing is made where others could reach it.
      EXPECT_FALSE(fs::exists(test.folder));
    }
  }
}

TEST_F(PlatformFiles, PrivateFolderIsRefusedBelowAFolderOthersMayChangeWhereverTheLinksLead) {
  const std::string top = directory_.Path();
  const std::string open = Folder("open", 0777);
  const std::string deep = open + "/deep";
  fs::create_directory(deep);
  // With the sticky bit, others may add entries but cannot rename or remove the user's, so a
  // folder below is accepted. Without it, as in the 0777 folder, anyone could swap the user's
  // folder for another.
  Folder("sticky", 01777);
  Folder("readable", 0755);
  Link("to-open", open);
  // Leads the ".." case: to-deep goes to open/deep, and ".." from there is open, so config would
  // land in the open folder. Striking out "to-deep/.." as text would give config directly below
  // the top and miss the refusal.
  Link("to-deep", deep);
  Link("to-sticky", "sticky");
  const std::string openRefusal = ", which every user may write (mode 777, not sticky): refused";
  ExpectMadeOrRefused({
      {open + "/config/mireloui", open + "/config/mireloui is below " + open + openRefusal},
      {top + "/sticky/config/mireloui", ""},
      {top + "/readable/config/mireloui", ""},
      {top + "/to-sticky/config/mireloui", ""},
      // A link of the user's own leads below the open folder: the folders it leads through count.
      {top + "/to-open/config/mireloui", top + "/to-open/config/mireloui is below " + open + openRefusal},
      // ".." after a link goes up from where the link led, as the system takes it, not to the top.
      {top + "/to-deep/../config/mireloui",
       top + "/to-deep/../config/mireloui is below " + open + openRefusal},
  });
}

TEST_F(PlatformFiles, PrivateFolderIsRefusedBelowAFolderOrLinkOfAnotherUserOrOfAGroupWithOthers) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give folders and links to other users and groups";
  // getpwuid returns static storage that a later call may overwrite, so the group id is copied out
  // at once.
  const passwd* other = ::getpwuid(kOtherUser);
  if (other == nullptr) GTEST_SKIP() << "the user database has no user " << kOtherUser;
  const gid_t othersGroup = other->pw_gid;  // its primary group: it holds that user
  const std::string theirs = Folder("theirs", 0755, kOtherUser);
  // The sticky bit does not help here: the owner of a sticky folder may still rename or remove
  // what others keep in it.
  const std::string theirsSticky = Folder("theirs-sticky", 01777, kOtherUser);
  // Both folders have mode 0775 and belong to root; only the group differs. Group write access is
  // refused when the group holds another user, not for the mode alone.
  const std::string rootGroup = Folder("root-group", 0775, 0, 0);
  const std::string sharedGroup = Folder("shared-group", 0775, 0, othersGroup);
  // The folder behind the link belongs to root, which leaves the link's owner as the only ground
  // for refusal. lchown changes the link itself, where chown would follow it.
  const std::string theirLink = Link("their-link", Folder("linked", 0755));
  ASSERT_EQ(::lchown(theirLink.c_str(), kOtherUser, kOtherUser), 0);
  const std::string uid = std::to_string(kOtherUser);
  ExpectMadeOrRefused({
      {theirs + "/config",
       theirs + "/config is below " + theirs + ", which belongs to another user (uid " + uid + "): refused"},
      {theirsSticky + "/config", theirsSticky + "/config is below " + theirsSticky +
                                     ", which belongs to another user (uid " + uid + "): refused"},
      {rootGroup + "/config", ""},
      {sharedGroup + "/config", sharedGroup + "/config is below " + sharedGroup + ", which its group (gid " +
                                    std::to_string(othersGroup) +
                                    ") may write, and the group holds other users (mode 775): refused"},
      {theirLink + "/config", theirLink + "/config is reached through " + theirLink +
                                  ", a symbolic link of another user (uid " + uid + "): refused"},
  });
}

TEST_F(PlatformFiles, PrivateFileIsCreatedOnceWholeAndForTheOwner) {
  const std::string path = directory_.Path() + "/once";
  // The value tells whether this call created the file. A file already there is no error: the
  // second call yields false and the content stays "first".
  const auto first = mirelo::platform::CreatePrivateFileIfMissing(path, "first");
  ASSERT_FALSE(first.error) << first.error.Text();
  EXPECT_TRUE(first.value);
  const auto second = mirelo::platform::CreatePrivateFileIfMissing(path, "second");
  ASSERT_FALSE(second.error);
  EXPECT_FALSE(second.value);
  EXPECT_EQ(ReadWholeFile(path).value, "first");
  EXPECT_EQ(PermissionsOf(path), 0600U);

  // A link where the file should be is not followed: its target is neither created nor written.
  const std::string target = directory_.Path() + "/target";
  const std::string link = Link("dangling", target);
  // The name is taken by the link even though its target is missing, so nothing is created. The
  // directory then holds two entries, once and dangling; a leftover temporary file would make a
  // third.
  EXPECT_FALSE(mirelo::platform::CreatePrivateFileIfMissing(link, "x").value);
  EXPECT_FALSE(fs::exists(target));
  // Nothing is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_.Path()), fs::directory_iterator()), 2);
}

TEST_F(PlatformFiles, ReplacingAFileReplacesALinkNotItsTarget) {
  // The target's looser mode 0644 shows that the replacement gets 0600 of its own and does not
  // take over the old permissions.
  const std::string target = Write("target", "kept", 0644);
  const std::string link = Link("link", target);
  ASSERT_FALSE(mirelo::platform::ReplacePrivateFile(link, "new"));
  EXPECT_EQ(ReadWholeFile(target).value, "kept");
  // Reading without following links succeeds only if the name now stands for a regular file.
  EXPECT_EQ(ReadWholeFile(link, {.followLinks = false}).value, "new");
  EXPECT_EQ(PermissionsOf(link), 0600U);
  EXPECT_THAT(mirelo::platform::ReplacePrivateFile(directory_.Path() + "/no/such", "x").Text(),
              HasSubstr(directory_.Path() + "/no/such"));
}

TEST(AbsolutePath, ResolvesDotsAndTheEmptyPath) {
  const std::string current = std::filesystem::current_path().string();
  // These folders need not exist, as the paths are worked out from the text: in /a/b/../c/./d the
  // ".." takes b away and "." drops out, leaving /a/c/d. Doubled and trailing slashes go as well.
  const std::vector<std::pair<std::string, std::string>> cases = {{"", current},
                                                                  {".", current},
                                                                  {"/a/b/../c/./d", "/a/c/d"},
                                                                  {"/a//b/", "/a/b"},
                                                                  {"x/../y", current + "/y"}};
  for (const auto& [given, expected] : cases)
    EXPECT_EQ(mirelo::platform::AbsolutePath(given).value, expected) << given;
}

}  // namespace
