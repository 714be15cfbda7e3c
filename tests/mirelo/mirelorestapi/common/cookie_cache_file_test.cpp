#include "mirelo/mirelorestapi/common/cookie_cache_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "mirelo/config/router_settings.h"
#include "mirelo/crypto/digest.h"
#include "mirelo/mirelorestapi/common/current_session.h"
#include "mirelo/platform/files.h"
#include "tests/support/scoped_home.h"
#include "tests/support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace mirelo::mirelorestapi;
using mirelo::testing::ScopedHome;
using mirelo::testing::TempDirectory;

mode_t PermissionsOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

class CookieCacheFile : public ::testing::Test {
 protected:
  // The cookie cache of the current settings.
  CookieCache Cookies() const { return CookieCache(settings_, folder_); }

  mirelo::config::RouterSettings settings_{.URL = "http://127.0.0.1:1", .Login = "admin"};
  ScopedHome home_;
  // In the home folder, found through HOME as the programs find it.
  std::shared_ptr<mirelo::datafolder::DataFolder> folder_ =
      std::make_shared<mirelo::datafolder::DataFolder>();
};

TEST(CookieFileFormat, ExactBytes) {
  keeneticCacheFile file;
  file.Cookie = {"ABCDEFGHIJKLM=NOPQRSTUVWXYZABCD", "2026-12-15T09:30:00.5+03:00"};
  EXPECT_EQ(EncodeCacheFile(file),
            "{\n  \"cookie\": {\n    \"value\": \"ABCDEFGHIJKLM=NOPQRSTUVWXYZABCD\",\n"
            "    \"update_time\": \"2026-12-15T09:30:00.5+03:00\"\n  }\n}");
}

TEST(CookieFileFormat, Rfc3339LocalTime) {
  const std::regex rfc3339(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{0,8}[1-9])?(Z|[+-]\d\d:\d\d))");
  const auto now = std::chrono::system_clock::now();
  EXPECT_TRUE(std::regex_match(FormatRfc3339Local(now), rfc3339)) << FormatRfc3339Local(now);
  const auto whole = std::chrono::floor<std::chrono::seconds>(now);
  EXPECT_EQ(FormatRfc3339Local(whole).find('.'), std::string::npos);
  EXPECT_NE(FormatRfc3339Local(whole + 250ms).find(".25"), std::string::npos);
}

TEST_F(CookieCacheFile, CreatedAsEmptyObjectWithOwnerOnlyPermissions) {
  const auto file = Cookies().getKeeneticCacheFile();
  ASSERT_FALSE(file.error) << file.error.Text();
  EXPECT_EQ(mirelo::platform::ReadWholeFile(file.value.path).value, "{}");
  EXPECT_EQ(file.value.Cookie.Value, "");
  EXPECT_EQ(PermissionsOf(home_.CacheDirectory()), 0700U);
  EXPECT_EQ(PermissionsOf(file.value.path), 0600U);
}

// The name is a digest of the address, login and password keyed with the data folder's own random
// key: 32 hexadecimal digits as before, but a dictionary guess at the password can no longer be
// checked against it. The file under the old, unkeyed name goes as soon as the new one is there.
TEST_F(CookieCacheFile, NameIsAKeyedDigestAndTheUnkeyedNameGoes) {
  const std::string credentials = "http://127.0.0.1:1-admin-";
  const std::string unkeyed = home_.CacheDirectory() + "/" + mirelo::crypto::Md5Hex(credentials) + ".json";
  ASSERT_FALSE(mirelo::platform::MakePrivateFolder(home_.CacheDirectory()));
  std::ofstream(unkeyed) << R"({"cookie":{"value":"OLD=1","update_time":""}})";

  const auto file = Cookies().getKeeneticCacheFile();
  ASSERT_FALSE(file.error) << file.error.Text();
  const std::string keyPath = home_.CacheDirectory() + "/folder.key";
  const std::string key = mirelo::platform::ReadWholeFile(keyPath).value;
  EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{64}"))) << key;
  EXPECT_EQ(PermissionsOf(keyPath), 0600U);
  const std::string name = mirelo::crypto::HmacSha256Hex(key, credentials).substr(0, 32) + ".json";
  EXPECT_EQ(file.value.path, home_.CacheDirectory() + "/" + name);
  EXPECT_FALSE(fs::exists(unkeyed));
  EXPECT_EQ(file.value.Cookie.Value, "");

  // Another user (another folder, another key) names the same router's file differently.
  const ScopedHome otherUser;
  CookieCache theirs(settings_, std::make_shared<mirelo::datafolder::DataFolder>());
  EXPECT_NE(fs::path(theirs.getKeeneticCacheFile().value.path).filename(), name);
}

TEST_F(CookieCacheFile, WrittenCookieIsReadBackAndPasswordChangesTheFile) {
  ASSERT_FALSE(Cookies().writeAuthCookie("NAME=VALUE"));
  EXPECT_EQ(Cookies().getAuthCookie().value, "NAME=VALUE");
  const std::string firstPath = Cookies().getKeeneticCacheFile().value.path;
  EXPECT_EQ(PermissionsOf(firstPath), 0600U);

  settings_.Password = "other";
  EXPECT_EQ(Cookies().getAuthCookie().value, "");
  EXPECT_NE(Cookies().getKeeneticCacheFile().value.path, firstPath);
}

TEST_F(CookieCacheFile, FileThatIsNotJsonIsReportedAndLeftAlone) {
  const std::string path = Cookies().getKeeneticCacheFile().value.path;
  TempDirectory scratch;
  fs::copy_file(scratch.WriteFile("bad", "not json"), path, fs::copy_options::overwrite_existing);

  const auto cookie = Cookies().getAuthCookie();
  EXPECT_TRUE(cookie.error);
  EXPECT_NE(cookie.error.Text().find("parse error"), std::string::npos) << cookie.error.Text();
  EXPECT_TRUE(Cookies().writeAuthCookie("X=Y"));
  EXPECT_EQ(mirelo::platform::ReadWholeFile(path).value, "not json");
}

TEST_F(CookieCacheFile, HomeWhereNoDirectoryCanBeMadeIsAnError) {
  // A home that is a plain file: nothing can be created below it, whoever runs the test.
  const std::string blocked = home_.Path() + "/not-a-directory";
  TempDirectory scratch;
  fs::copy_file(scratch.WriteFile("f", "x"), blocked);
  ::setenv("HOME", blocked.c_str(), 1);
  const auto file = Cookies().getKeeneticCacheFile();
  ::setenv("HOME", home_.Path().c_str(), 1);
  ASSERT_TRUE(file.error);
  EXPECT_NE(file.error.Text().find("not-a-directory"), std::string::npos) << file.error.Text();
}

// The clean-up belongs to the data folder, which a program holds for its whole run: switching to
// another router (a new session on the same folder) does not run it again, so a file that turns a week
// old during the run stays until the next run.
TEST_F(CookieCacheFile, CleanUpRunsOncePerFolderAlsoAcrossARouterSwitch) {
  CurrentSession sessions(folder_);
  ASSERT_FALSE(sessions.Use(settings_)->Cookies().getAuthCookie().error);
  const std::string stale = home_.CacheDirectory() + "/old.json";
  std::ofstream(stale) << "{}";
  fs::last_write_time(stale, fs::file_time_type::clock::now() - 200h);
  ASSERT_FALSE(
      sessions.Use({.URL = "http://127.0.0.1:2", .Login = "other"})->Cookies().getAuthCookie().error);
  EXPECT_TRUE(fs::exists(stale));

  // The next run holds a folder of its own and cleans.
  CurrentSession nextRun(std::make_shared<mirelo::datafolder::DataFolder>());
  ASSERT_FALSE(nextRun.Use(settings_)->Cookies().getAuthCookie().error);
  EXPECT_FALSE(fs::exists(stale));
}

}  // namespace
