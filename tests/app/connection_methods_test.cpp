/*
 * Checks the methods a user needs before any router work: validating the credentials, building
 * links to the router's web pages and testing the connection. The first two need no router and run
 * on a plain App; the connection tests use the simulator and also look at which settings remain
 * after a refusal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mirelo/config/router_settings.h"
#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

using ::testing::StartsWith;

TEST(ValidateRouterConfig, ReportsEveryEmptyFieldInOrder) {
  struct Case {
    RouterConfig config;
    std::string error;
  };
  // Messages come in the order login, password, URL, joined by "; ", whatever the order of the
  // fields in the record. A single space counts as filled in, so the last case gives no error.
  const std::vector<Case> cases = {
      {{"", "", ""}, "логин от роутера не введен; пароль от роутера не введен; URL роутера не введен"},
      {{"", "admin", "secret"}, "URL роутера не введен"},
      {{"http://router", "", "secret"}, "логин от роутера не введен"},
      {{"", "admin", ""}, "пароль от роутера не введен; URL роутера не введен"},
      {{" ", " ", " "}, ""},
  };
  App app;
  for (const Case& c : cases) {
    EXPECT_EQ(app.ValidateRouterConfig(c.config).Text(), c.error) << c.error;
  }
}

TEST(GetRouterWebURL, JoinsAddressAndPathWithOneSlash) {
  App app;
  EXPECT_EQ(app.GetRouterWebURL("http://router", ""), "http://router");
  EXPECT_EQ(app.GetRouterWebURL("http://router/", ""), "http://router/");
  EXPECT_EQ(app.GetRouterWebURL("http://router", "staticRoutes"), "http://router/staticRoutes");
  EXPECT_EQ(app.GetRouterWebURL("http://router/", "otherConnections"), "http://router//otherConnections");
}

TEST_F(AppTest, TestRouterConnectionStoresTheSettingsEvenWhenTheyAreIncomplete) {
  const mirelo::Error error = app_.TestRouterConnection({sim_.BaseUrl(), "", "secret"});

  EXPECT_EQ(error.Text(), "логин от роутера не введен");
  const mirelo::config::RouterSettings settings = app_.RouterSettings();
  EXPECT_EQ(settings.URL, sim_.BaseUrl());
  EXPECT_EQ(settings.Login, "");
  EXPECT_EQ(settings.Password, "secret");
  // The missing login is found before anything is sent to the router.
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(AppTest, TestRouterConnectionPrefixesTheSignInFailure) {
  const mirelo::Error error = Quietly([&] { return app_.TestRouterConnection(SimRouter("wrong")); });

  EXPECT_THAT(error.Text(), StartsWith("ошибка авторизации: "));
  // Stops the test here on a null cause, since the next lines dereference it.
  ASSERT_NE(error.Cause(), nullptr);
  EXPECT_EQ(error.Text(), "ошибка авторизации: " + error.Cause()->Text());
  EXPECT_THAT(error.Cause()->Text(),
              ::testing::HasSubstr("can't authorize in keenetic. Verify your login and password"));
  // The rejected password stays in the settings; a failed sign-in does not bring back earlier
  // ones.
  EXPECT_EQ(app_.RouterSettings().Password, "wrong");
}

TEST_F(AppTest, TestRouterConnectionSignsIn) {
  const mirelo::Error error = Quietly([&] { return app_.TestRouterConnection(SimRouter()); });

  EXPECT_FALSE(error) << error.Text();
  EXPECT_EQ(app_.RouterSettings().URL, sim_.BaseUrl());
  EXPECT_FALSE(RequestsTo("POST", "/auth").empty());
}

}  // namespace
}  // namespace mireloui::testing
