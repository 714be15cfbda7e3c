#include "mirelo/routers/router_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "mirelo/platform/file_lock.h"
#include "tests/support/scoped_home.h"
#include "tests/support/temp_directory.h"

namespace mirelo::routers {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const SavedRouter kHome{.name = "Дача", .address = "http://127.0.0.1:8080", .login = "admin"};
const SavedRouter kOffice{.name = "office", .address = "https://[::1]:8443", .login = "ops"};

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class RouterStoreTest : public ::testing::Test {
 protected:
  testing::TempDirectory directory_;
  // The folder does not exist yet: the first change makes it.
  std::string path_ = directory_.Path() + "/config/mireloui/routers.json";
  RouterStore store_{path_, std::chrono::milliseconds(0)};

  Error Add(const SavedRouter& router) const {
    return store_.Change([&router](RouterList& routers) { return AddRouter(routers, router); });
  }
};

TEST_F(RouterStoreTest, ChangesAreKeptForTheOwnerAloneAndReadBack) {
  ASSERT_FALSE(store_.Load().error);
  EXPECT_TRUE(store_.Load().value.empty());
  EXPECT_FALSE(fs::exists(path_));

  ASSERT_FALSE(Add(kHome)) << Add(kHome).Text();
  ASSERT_FALSE(Add(kOffice));
  ASSERT_FALSE(store_.Change([](RouterList& routers) { return RenameRouter(routers, "ДАЧА", "parents"); }));
  ASSERT_FALSE(store_.Change([](RouterList& routers) { return ForgetRouter(routers, "OFFICE"); }));

  const Result<RouterList> loaded = RouterStore(path_).Load();
  ASSERT_FALSE(loaded.error) << loaded.error.Text();
  SavedRouter renamed = kHome;
  renamed.name = "parents";
  EXPECT_EQ(loaded.value, RouterList{renamed});
  EXPECT_THAT(FileText(path_), HasSubstr("\"format\": 1"));

  EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(fs::path(path_).parent_path()).permissions(), fs::perms::owner_all);
  // Replaced in one step: nothing but the file and its lock file is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("routers.json", "routers.json.lock"));
}

TEST_F(RouterStoreTest, OneRouterIsMarkedUsedLastAndTheMarkSurvivesRenames) {
  ASSERT_FALSE(Add(kHome));
  ASSERT_FALSE(Add(kOffice));
  ASSERT_FALSE(store_.Change([](RouterList& routers) { return MarkLastUsed(routers, "дача"); }));
  ASSERT_FALSE(store_.Change([](RouterList& routers) { return MarkLastUsed(routers, "OFFICE"); }));
  ASSERT_FALSE(store_.Change([](RouterList& routers) { return RenameRouter(routers, "office", "work"); }));
  EXPECT_THAT(store_.Change([](RouterList& routers) { return MarkLastUsed(routers, "nowhere"); }).Text(),
              HasSubstr("no router named \"nowhere\""));

  const Result<RouterList> loaded = RouterStore(path_).Load();
  ASSERT_FALSE(loaded.error) << loaded.error.Text();
  ASSERT_EQ(loaded.value.size(), 2U);
  EXPECT_FALSE(loaded.value[0].lastUsed);
  EXPECT_TRUE(loaded.value[1].lastUsed);
  EXPECT_EQ(loaded.value[1].name, "work");
  EXPECT_THAT(FileText(path_), HasSubstr("\"lastUsed\": true"));
}

TEST_F(RouterStoreTest, RefusedChangesWriteNothing) {
  ASSERT_FALSE(Add(kHome));
  ASSERT_FALSE(Add(kOffice));
  const std::string before = FileText(path_);
  struct Case {
    std::function<Error(RouterList&)> change;
    const char* error;
  };
  const auto adding = [](std::string name, std::string address, std::string login) {
    return [=](RouterList& routers) { return AddRouter(routers, {name, address, login}); };
  };
  const std::vector<Case> cases = {
      {adding("", "http://a", "admin"), "the router name is empty"},
      {adding("a\tb", "http://a", "admin"), "the router name holds a control character"},
      {adding("a\xc2\x9b"
              "b",
              "http://a", "admin"),
       "the router name holds a control character"},
      {adding("a\xff", "http://a", "admin"), "the router name is not valid UTF-8"},
      {adding("http://a", "http://a", "admin"), "may not hold \"://\""},
      {adding("дача", "http://a", "admin"), "a router named \"дача\" is saved already"},
      {adding("new", "192.168.1.1", "admin"), "the router address lacks \"://\""},
      {adding("new", "http://a\n", "admin"), "the router address holds a control character"},
      {adding("new", "http://a", ""), "the login is empty"},
      {[](RouterList& routers) { return RenameRouter(routers, "дача", "Office"); },
       "a router named \"Office\" is saved already"},
      {[](RouterList& routers) { return RenameRouter(routers, "nowhere", "x"); },
       "no router named \"nowhere\" is saved"},
      {[](RouterList& routers) { return RenameRouter(routers, "office", "\x1b[2J"); }, "control character"},
      {[](RouterList& routers) { return ForgetRouter(routers, "nowhere"); }, "no router named \"nowhere\""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.error);
    EXPECT_THAT(store_.Change(test.change).Text(), HasSubstr(test.error));
    EXPECT_EQ(FileText(path_), before);
  }
  // A change of case alone is a rename.
  ASSERT_FALSE(store_.Change([](RouterList& routers) { return RenameRouter(routers, "office", "Office"); }));
  EXPECT_EQ(store_.Load().value.at(1).name, "Office");
}

TEST_F(RouterStoreTest, DamagedAndNewerFilesAreRefusedAndLeftAsTheyAre) {
  const std::string entry = R"({"name": "home", "address": "http://a", "login": "admin"})";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "is damaged (it is not a JSON object)"},
      {"{\"format\": 1, \"routers\": [", "is damaged (it is not a JSON object)"},
      {"[]", "is damaged (it is not a JSON object)"},
      {"{\"routers\": []}", "is damaged (it lacks a version number \"format\")"},
      {"{\"format\": \"1\", \"routers\": []}", "is damaged (it lacks a version number \"format\")"},
      {"{\"format\": 1}", "is damaged (it lacks \"routers\")"},
      {"{\"format\": 1, \"routers\": {}}", "is damaged (\"routers\" is not a list)"},
      {"{\"format\": 1, \"routers\": [{\"name\": \"home\", \"address\": \"http://a\"}]}",
       "is damaged (an entry lacks the text member \"login\")"},
      {"{\"format\": 1, \"routers\": [{\"name\": \"home\", \"address\": \"http://a\", \"login\": \"admin\", "
       "\"lastUsed\": 1}]}",
       "is damaged (an entry's \"lastUsed\" is not true or false)"},
      {"{\"format\": 1, \"routers\": [" + entry + ", " + entry + "]}",
       "is damaged (a router named \"home\" is saved already)"},
      {"{\"format\": 1, \"routers\": [" + std::string(100, '[') + "]}",
       "is damaged (it is nested too deeply)"},
      {"{\"format\": 2, \"routers\": [], \"groups\": []}",
       "was written by a newer program (its format 2 is newer than this program's 1)"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    fs::remove_all(directory_.Path() + "/config");
    directory_.WriteFile("config/mireloui/routers.json", text);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    const std::string expected = "saved routers file " + path_ + " " + reason + "; it was left as it is";
    EXPECT_EQ(store_.Load().error.Text(), expected);
    EXPECT_EQ(Add(kOffice).Text(), expected);
    EXPECT_EQ(FileText(path_), text);
  }
}

TEST_F(RouterStoreTest, AFileOthersMayUseOrALinkIsNotRead) {
  ASSERT_FALSE(Add(kHome));
  fs::permissions(path_, fs::perms::group_read, fs::perm_options::add);
  EXPECT_THAT(store_.Load().error.Text(), HasSubstr("is open to other users"));
  fs::permissions(path_, fs::perms::group_read, fs::perm_options::remove);

  const std::string link = directory_.Path() + "/config/mireloui/link.json";
  fs::create_symlink(path_, link);
  EXPECT_THAT(RouterStore(link).Load().error.Text(), HasSubstr("symbolic link"));
}

TEST_F(RouterStoreTest, TheSettingsFolderBelowAFolderEveryUserMayWriteIsRefusedUnlessItIsSticky) {
  // As when XDG_CONFIG_HOME names such a folder: another user could swap what lies below it.
  const std::string open = directory_.Path() + "/config";
  fs::create_directory(open);
  fs::permissions(open, fs::perms::all);
  EXPECT_EQ(Add(kHome).Text(), "saved routers: " + open + "/mireloui is below " + open +
                                   ", which every user may write (mode 777, not sticky): refused");
  EXPECT_FALSE(fs::exists(open + "/mireloui"));

  fs::permissions(open, fs::perms::sticky_bit, fs::perm_options::add);
  EXPECT_FALSE(Add(kHome));
  EXPECT_EQ(store_.Load().value, RouterList{kHome});
}

TEST_F(RouterStoreTest, AChangeWaitsForAnotherChangeAndGivesUpNamingTheLock) {
  ASSERT_FALSE(Add(kHome));
  const std::string before = FileText(path_);
  Result<platform::FileLock> held = platform::FileLock::TryLock(path_ + ".lock");
  ASSERT_TRUE(held.value.Held());
  EXPECT_THAT(Add(kOffice).Text(),
              StartsWith("saved routers file " + path_ + " is being changed by another program (lock file " +
                         path_ + ".lock)"));
  EXPECT_EQ(FileText(path_), before);
  // Reading needs no lock: the file is only ever replaced whole.
  EXPECT_EQ(store_.Load().value, RouterList{kHome});

  // A patient change goes on once the other holder lets go.
  std::thread release([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    held.value = platform::FileLock();
  });
  const RouterStore patient(path_, std::chrono::minutes(10));
  EXPECT_FALSE(patient.Change([](RouterList& routers) { return AddRouter(routers, kOffice); }));
  release.join();
  EXPECT_EQ(store_.Load().value, (RouterList{kHome, kOffice}));
}

TEST(RouterStorePath, TheSettingsFolderFollowsXdgConfigHomeWhenAbsolute) {
  const testing::ScopedHome home;
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = previous != nullptr ? previous : "";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"/elsewhere/settings", "/elsewhere/settings/mireloui/routers.json"},
      {"relative/settings", home.Path() + "/.config/mireloui/routers.json"},
      {"", home.Path() + "/.config/mireloui/routers.json"},
  };
  for (const auto& [value, expected] : cases) {
    ::setenv("XDG_CONFIG_HOME", value, 1);
    EXPECT_EQ(RouterStore::DefaultPath().value, expected);
  }
  if (previous != nullptr) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace mirelo::routers
