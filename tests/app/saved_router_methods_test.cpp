/*
 * Calls the saved-router methods of an App through its method table and checks the JSON results,
 * the error texts and the requests that reach the router simulator. The App gets its keyring as
 * three functions made by FakeKeyring::Place, so a test can inspect the stored passwords, change
 * them or make the keyring fail between two calls. SavedRouterMethodsTest::Call is the way in, and
 * it also checks that no answer carries the test password. The saved entries share the simulator's
 * address and one login, so they share one keyring password, and the tests with two routers depend
 * on that.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "app/app_methods.h"
#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

using mirelo::platform::KeyringEntry;
using mirelo::platform::KeyringError;
using ::testing::HasSubstr;

// A keyring standing in for the desktop's: passwords by address and login, and how it fails when
// it does (a locked one tells that it is locked).
struct FakeKeyring {
  // Locked fails with the locked flag set and Silent with a plain error, because the notes shown
  // to the user differ between the two.
  enum class Trouble { None, Locked, Silent };

  std::map<std::pair<std::string, std::string>, std::string> passwords;
  Trouble trouble = Trouble::None;

  // The router's name is not part of the key, so two saved routers with the same address and login
  // share a single password.
  static std::pair<std::string, std::string> Key(const KeyringEntry& entry) {
    return {entry.address, entry.login};
  }

  // Each of the three keyring functions asks this first. The empty KeyringError for None tests as
  // false and lets the operation go on, while Silent leaves the switch and gets the error without
  // the locked flag.
  KeyringError Failure() const {
    switch (trouble) {
      case Trouble::None:
        return {};
      case Trouble::Locked:
        return {mirelo::Error::New("the keyring is locked"), true};
      case Trouble::Silent:
        break;
    }
    return mirelo::Error::New("keyring: no answer within 20 s");
  }

  SavedRouterPlace Place(std::string storePath) {
    // The lambdas capture this object by pointer, so it must stay where it is and outlive whatever
    // holds the returned place.
    return {.storePath = std::move(storePath),
            .lookUp = [this](const KeyringEntry& entry) -> mirelo::platform::StoredPassword {
              if (KeyringError failure = Failure()) return {{}, failure};
              const auto found = passwords.find(Key(entry));
              // A password that was never stored is an empty result without an error, which keeps
              // it apart from a keyring that failed.
              if (found == passwords.end()) return {};
              return {found->second, {}};
            },
            .store =
                [this](const KeyringEntry& entry, const std::string& password) {
                  if (KeyringError failure = Failure()) return failure;
                  passwords[Key(entry)] = password;
                  return KeyringError();
                },
            .remove =
                [this](const KeyringEntry& entry) {
                  if (KeyringError failure = Failure()) return failure;
                  // Erasing a key that is absent does nothing and still counts as success.
                  passwords.erase(Key(entry));
                  return KeyringError();
                }};
  }
};

// The saved-router methods called as the page calls them, through the method table, so every
// result is the JSON the page receives.
class SavedRouterMethodsTest : public AppTest {
 protected:
  // The arguments are a JSON array in positional order; a braced list such as {"home", "Дом"}
  // becomes a two-element array. The method must be in the table, since the result of Find is
  // dereferenced directly.
  shell::CallOutcome Call(const std::string& method, nlohmann::json args) {
    shell::CallOutcome outcome;
    CaptureStdout([&] { outcome = (*methods_.Find("App." + method))(args); });
    // Checked on every call, so a password leaking into any result or error fails the test that
    // caused it, with the method's name in the message.
    EXPECT_THAT(outcome.result.dump(), ::testing::Not(HasSubstr(mirelo::testing::kTestPassword))) << method;
    EXPECT_THAT(outcome.error.value_or(""), ::testing::Not(HasSubstr(mirelo::testing::kTestPassword)))
        << method;
    return outcome;
  }
  shell::CallOutcome Save(const std::string& name, bool remember) {
    return Call("SaveRouter", nlohmann::json::array({{{"name", name},
                                                      {"url", sim_.BaseUrl()},
                                                      {"login", mirelo::testing::kTestLogin},
                                                      {"password", mirelo::testing::kTestPassword},
                                                      {"rememberPassword", remember}}}));
  }
  nlohmann::ordered_json List() { return Call("ListSavedRouters", nlohmann::json::array()).result; }

  // The order of these members matters: the App keeps functions that point into the keyring, and
  // the table is bound to the App, so each must be built after the one it uses and destroyed
  // before it.
  FakeKeyring keyring_;
  App savedApp_{kShortWait, std::chrono::milliseconds(0), keyring_.Place(files_.Path() + "/routers.json")};
  shell::MethodTable methods_ = BindApp(savedApp_);
};

TEST_F(SavedRouterMethodsTest, ASavedPasswordSignsInWithoutReachingThePage) {
  const shell::CallOutcome saved = Save("Дача", true);
  ASSERT_FALSE(saved.error) << *saved.error;
  // Objects in ordered_json compare with their key order, so this fixes the order of the fields as
  // well as their values.
  EXPECT_EQ(saved.result, nlohmann::ordered_json({{"passwordStored", true}, {"note", ""}}));
  EXPECT_EQ(keyring_.passwords.size(), 1U);
  std::ifstream file(files_.Path() + "/routers.json", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_THAT(text.str(), ::testing::Not(HasSubstr(mirelo::testing::kTestPassword)));

  const nlohmann::ordered_json expectedEntry = {{"name", "Дача"},
                                                {"url", sim_.BaseUrl()},
                                                {"login", mirelo::testing::kTestLogin},
                                                {"passwordStored", true},
                                                {"lastUsed", true}};
  EXPECT_EQ(List(), nlohmann::ordered_json({{"routers", {expectedEntry}}, {"keyringNote", ""}}));

  // The name was saved as "Дача"; the lower-case spelling finds it too, so names match regardless
  // of case, beyond ASCII as well.
  const shell::CallOutcome connected = Call("ConnectSavedRouter", {"дача"});
  ASSERT_FALSE(connected.error) << *connected.error;
  EXPECT_EQ(connected.result["passwordStored"], true);
  EXPECT_FALSE(RequestsTo("POST", "/auth").empty());
  EXPECT_EQ(savedApp_.RouterSettings().URL, sim_.BaseUrl());

  // Changing the stored password behind the App's back shows that a later connection reads the
  // keyring again: the sign-in that worked a moment ago is now refused.
  keyring_.passwords.begin()->second = "stale";
  const shell::CallOutcome refused = Call("ConnectSavedRouter", {"Дача"});
  EXPECT_THAT(refused.error.value_or(""), ::testing::StartsWith("ошибка авторизации: "));
}

TEST_F(SavedRouterMethodsTest, WithoutAStoredPasswordConnectingSendsNothingAndMarksTheRouterUsedLast) {
  ASSERT_FALSE(Save("home", true).error);
  ASSERT_FALSE(Save("office", false).error);

  // Makes "home" the router used last, so that the marks checked at the end show a change made by
  // connecting to "office".
  const shell::CallOutcome picked = Call("ConnectSavedRouter", {"home"});
  ASSERT_FALSE(picked.error);
  EXPECT_FALSE(RequestsTo("POST", "/auth").empty());
  // Needed because "office" has the same address and login as "home" and would otherwise find the
  // password stored for it.
  keyring_.passwords.clear();
  sim_.ClearRequests();
  const shell::CallOutcome asked = Call("ConnectSavedRouter", {"office"});
  ASSERT_FALSE(asked.error) << *asked.error;
  EXPECT_EQ(asked.result, nlohmann::ordered_json({{"passwordStored", false}, {"note", ""}}));
  EXPECT_TRUE(sim_.Requests().empty());
  const nlohmann::ordered_json routers = List()["routers"];
  EXPECT_EQ(routers[0]["lastUsed"], false);
  EXPECT_EQ(routers[1]["lastUsed"], true);
  EXPECT_EQ(Call("ConnectSavedRouter", {"nowhere"}).error, "no router named \"nowhere\" is saved");
}

// A keyring that fails names why in every note: locked (unlocking it helps) or not answering.
TEST_F(SavedRouterMethodsTest, AFailingKeyringSavesTheRouterWithoutItsPasswordAndSaysWhy) {
  struct Case {
    FakeKeyring::Trouble trouble;
    const char* saveNote;
    const char* listNote;
    const char* connectNote;
  };
  const std::vector<Case> cases = {
      {FakeKeyring::Trouble::Locked,
       "роутер сохранен без пароля: хранилище паролей заблокировано: разблокируйте его, чтобы запомнить "
       "пароль "
       "при следующем сохранении; пароль будет спрошен при подключении",
       "хранилище паролей заблокировано: разблокируйте его, чтобы подключаться с сохраненным паролем",
       "хранилище паролей заблокировано: разблокируйте его, чтобы пароль брался из него; введите пароль"},
      {FakeKeyring::Trouble::Silent,
       "роутер сохранен без пароля: хранилище паролей недоступно (keyring: no answer within 20 s); пароль "
       "будет спрошен при подключении",
       "хранилище паролей недоступно (keyring: no answer within 20 s)",
       "хранилище паролей недоступно (keyring: no answer within 20 s); введите пароль"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.listNote);
    // The keyring fails from before the save until after the forget, so the password never gets
    // stored and each step has to report the trouble in its own words.
    keyring_.trouble = test.trouble;
    const shell::CallOutcome saved = Save("home", true);
    ASSERT_FALSE(saved.error) << *saved.error;
    EXPECT_EQ(saved.result["passwordStored"], false);
    EXPECT_EQ(saved.result["note"], test.saveNote);

    const nlohmann::ordered_json list = List();
    EXPECT_EQ(list["routers"][0]["passwordStored"], false);
    EXPECT_EQ(list["keyringNote"], test.listNote);

    sim_.ClearRequests();
    const shell::CallOutcome connect = Call("ConnectSavedRouter", {"home"});
    ASSERT_FALSE(connect.error);
    EXPECT_EQ(connect.result,
              nlohmann::ordered_json({{"passwordStored", false}, {"note", test.connectNote}}));
    EXPECT_TRUE(sim_.Requests().empty());
    // Forgetting succeeds even while the keyring fails, and it leaves the list without "home" for
    // the next case.
    ASSERT_FALSE(Call("ForgetSavedRouter", {"home"}).error);
  }
}

TEST_F(SavedRouterMethodsTest, RenameKeepsThePasswordAndForgetRemovesItUnlessShared) {
  ASSERT_FALSE(Save("home", true).error);
  ASSERT_FALSE(Save("twin", false).error);  // the same address and login: one password for both
  EXPECT_FALSE(Call("RenameSavedRouter", {"home", "Дом"}).error);
  // "TWIN" collides with the saved "twin", because the check for a taken name ignores case.
  EXPECT_EQ(Call("RenameSavedRouter", {"Дом", "TWIN"}).error, "a router named \"TWIN\" is saved already");
  EXPECT_EQ(List()["routers"][0]["passwordStored"], true);

  ASSERT_FALSE(Call("ForgetSavedRouter", {"дом"}).error);
  // The password stays, since "twin" still uses the same address and login; forgetting "twin"
  // below removes it.
  EXPECT_EQ(keyring_.passwords.size(), 1U);
  ASSERT_FALSE(Call("ForgetSavedRouter", {"twin"}).error);
  EXPECT_TRUE(keyring_.passwords.empty());
  EXPECT_EQ(List()["routers"], nlohmann::ordered_json::array());

  ASSERT_FALSE(Save("home", true).error);
  // Locked after the save, so there is a password that forgetting cannot remove. The call still
  // succeeds, and its note tells the user how to get rid of what is left.
  keyring_.trouble = FakeKeyring::Trouble::Locked;
  const shell::CallOutcome forgot = Call("ForgetSavedRouter", {"home"});
  ASSERT_FALSE(forgot.error);
  EXPECT_EQ(forgot.result["note"],
            "пароль роутера остался в хранилище паролей: хранилище паролей заблокировано: разблокируйте его, "
            "сохраните роутер снова с паролем и удалите его, чтобы убрать пароль");
  EXPECT_EQ(keyring_.passwords.size(), 1U);
}

}  // namespace
}  // namespace mireloui::testing
