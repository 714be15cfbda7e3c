/*
 * Covers signing in to the router, from the first GET /auth to the reading of its mode and
 * version, along with the progress lines printed on the way. The simulator plays the router; tests
 * change its mode, its replies or the stored cookie, run the sign-in and compare the error, the
 * console text and the requests made. A session cookie can come from memory, from the cookie file
 * or from a new sign-in, and several tests tell these apart by whether a POST /auth was needed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelorestapi/common/cookie_cache_file.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/platform/files.h"
#include "tests/support/router_fixture.h"

namespace {

using mirelo::Error;
using mirelo::testing::DropFault;
using mirelo::testing::ReplyFault;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Holds the console text of the sign-in and can drop the in-memory session while the cookie file
// stays.
class Auth : public mirelo::testing::RouterFixture {
 protected:
  // Captures the console in output_, so the progress lines can be checked next to the returned
  // error.
  Error RunAuth() {
    Error error;
    output_ = CaptureStdout([&] { error = Common().Auth(); });
    return error;
  }

  // Forgets the session cookie held in memory, as a new run of the program would start.
  void ForgetSessionInMemory() {
    // Asking for a client under a different address makes the session let go of what it held for
    // the first one. The settings are then put back, and the next sign-in has to take the cookie
    // from the file.
    const auto saved = settings_;
    settings_.URL = "http://127.0.0.1:1";
    ASSERT_FALSE(Common().GetApiClient().error);
    settings_ = saved;
  }

  std::string output_;
};

TEST_F(Auth, SignsInFromScratch) {
  sim_.SetModel("Hopper (KN-3810)");
  sim_.SetTitle("4.2.1");
  ASSERT_FALSE(RunAuth()) << output_;

  std::vector<std::string> exchange;
  for (const auto& request : sim_.Requests()) exchange.push_back(request.method + " " + request.path);
  // The order matters: the GET supplies the cookie that the POST carries, and mode and version are
  // asked for once the session is open.
  EXPECT_THAT(exchange, ::testing::ElementsAre("GET /auth", "POST /auth", "GET /rci/show/system/mode",
                                               "GET /rci/show/version"));
  EXPECT_THAT(
      output_,
      StartsWith("\u231b   Authorizing in Keenetic ...\n\u2705   Authorizing in Keenetic completed after "));
  EXPECT_THAT(output_,
              HasSubstr("\n      \u25aa Router: Hopper (KN-3810)\n      \u25aa OS version: 4.2.1\n"));
  // The model stays in the session's runtime data after the sign-in, not only on the console.
  EXPECT_EQ(Session().Cache().Runtime().RouterInfo.Version.Model, "Hopper (KN-3810)");

  // The cookie the router handed out is stored and carried by the sign-in's POST.
  const std::string cookie = Session().Cookies().getAuthCookie().value;
  EXPECT_THAT(cookie, ::testing::MatchesRegex("[A-Z]+=[A-Z]{16}"));
  EXPECT_EQ(RequestsTo("POST", "/auth").at(0).Header("Cookie"), cookie);
  // The password field holds 64 hexadecimal digits, so the password does not travel as typed.
  EXPECT_THAT(RequestsTo("POST", "/auth").at(0).body,
              ::testing::MatchesRegex(R"(\{"login":"admin","password":"[0-9a-f]{64}"\})"));
}

TEST_F(Auth, StoredCookieAcceptedCostsOneGetAndNoPost) {
  SignIn();
  ForgetSessionInMemory();
  ASSERT_FALSE(RunAuth());
  // One GET carrying the stored cookie is enough when the router still accepts it; the POST is
  // left out.
  EXPECT_EQ(RequestsTo("GET", "/auth").size(), 1U);
  EXPECT_TRUE(RequestsTo("POST", "/auth").empty());
  EXPECT_EQ(RequestsTo("GET", "/auth").at(0).Header("Cookie"), Session().Cookies().getAuthCookie().value);
}

TEST_F(Auth, StoredCookieRefusedSignsInAnew) {
  // A cookie the router never issued. It is tried first, and after the refusal the new one
  // replaces it.
  ASSERT_FALSE(Session().Cookies().writeAuthCookie("STALE=ABCDEFGHIJKLMNOP"));
  ASSERT_FALSE(RunAuth());
  EXPECT_EQ(RequestsTo("GET", "/auth").at(0).Header("Cookie"), "STALE=ABCDEFGHIJKLMNOP");
  EXPECT_EQ(RequestsTo("POST", "/auth").size(), 1U);
  EXPECT_NE(Session().Cookies().getAuthCookie().value, "STALE=ABCDEFGHIJKLMNOP");
}

TEST_F(Auth, TwoRunsShareTheCookieFile) {
  SignIn();
  const std::string cookie = Session().Cookies().getAuthCookie().value;
  ForgetSessionInMemory();
  ASSERT_FALSE(RunAuth());
  EXPECT_EQ(Session().Cookies().getAuthCookie().value, cookie);
  EXPECT_TRUE(RequestsTo("POST", "/auth").empty());
}

TEST_F(Auth, RouterFailuresGiveTheirTexts) {
  // arrange prepares the simulator before the sign-in, and expected is the whole error text.
  struct Case {
    std::string name;
    std::function<void(router_sim::RouterSim&)> arrange;
    std::string login;
    std::string password;
    std::string expected;
  };
  // Both the active and the selected mode must be exactly "router". So active router with selected
  // extender fails, and so does "Router" with a capital letter.
  const std::vector<Case> cases = {
      {"wrong password", [](auto&) {}, "admin", "wrong",
       "can't authorize in keenetic. Verify your login and password"},
      {"500 on /auth", [](auto& sim) { sim.AddFault(ReplyFault("GET", "/auth", 500, "oops")); }, "admin",
       mirelo::testing::kTestPassword,
       "keenetic router is not available, status code: 500, status: 500 Internal Server Error"},
      {"extender mode", [](auto& sim) { sim.SetMode("extender", "extender"); }, "admin",
       mirelo::testing::kTestPassword,
       "router is not in router mode (active: extender, selected: extender). Only router mode is supported"},
      {"selected differs", [](auto& sim) { sim.SetMode("router", "extender"); }, "admin",
       mirelo::testing::kTestPassword,
       "router is not in router mode (active: router, selected: extender). Only router mode is supported"},
      {"capitalised mode", [](auto& sim) { sim.SetMode("Router", "router"); }, "admin",
       mirelo::testing::kTestPassword,
       "router is not in router mode (active: Router, selected: router). Only router mode is supported"},
  };
  for (const auto& [name, arrange, login, password, expected] : cases) {
    // Clears the mode and faults left by the previous case before the next one is arranged.
    sim_.Reset();
    arrange(sim_);
    UseCredentials(login, password);
    EXPECT_EQ(RunAuth().Text(), expected) << name;
  }
}

TEST_F(Auth, WrongPasswordPrintsTheFailedLine) {
  UseCredentials("admin", "wrong");
  ASSERT_TRUE(RunAuth());
  EXPECT_THAT(output_, HasSubstr("\u26d4   Authorizing in Keenetic failed after "));
  // "wrong" is the password used here, so it must not show up on the console. The failure text
  // therefore cannot contain that word either.
  EXPECT_THAT(output_, ::testing::Not(HasSubstr("wrong")));
}

TEST_F(Auth, VersionOfTheWrongJsonTypeIsAParseError) {
  // The credentials are fine, yet the sign-in fails, because reading the version is part of it.
  sim_.AddFault(ReplyFault("GET", "/rci/show/version", 200, R"({"model": 5})"));
  const Error error = RunAuth();
  EXPECT_THAT(error.Text(), HasSubstr("type must be string, but is number"));
}

TEST_F(Auth, PostAnsweredWith500CountsAsSignedIn) {
  auto busy = ReplyFault("POST", "/auth", 500, "busy");
  busy.pass_through = true;  // the router signs in, then answers 500
  sim_.AddFault(busy);
  EXPECT_FALSE(RunAuth());
  // The status of the POST does not decide the outcome; the sign-in goes on to ask for the mode,
  // which works because the session was opened.
  EXPECT_EQ(RequestsTo("GET", "/rci/show/system/mode").size(), 1U);
}

TEST_F(Auth, UnreachableRouterIsRetriedThenReported) {
  // A count of -1 keeps the fault active for every attempt. The four requests below are the first
  // attempt and three retries.
  sim_.AddFault(DropFault("GET", "/auth", -1));
  const Error error = RunAuth();
  EXPECT_EQ(RequestsTo("GET", "/auth").size(), 4U);
  ASSERT_TRUE(error.IsCombined()) << error.Text();
  EXPECT_THAT(error.Text(), StartsWith("GET \"" + sim_.BaseUrl() + "/auth\": "));
  // With no reply there is no status, so the second error shows code 0 and an empty status text
  // after the transport error.
  EXPECT_THAT(error.Text(),
              ::testing::EndsWith("; keenetic router is not available, status code: 0, status: "));
}

TEST_F(Auth, PasswordIsNeverWrittenToTheCookieFile) {
  SignIn();
  // Reads the raw file instead of asking for the cookie, so the password would be noticed under
  // whatever key it stood.
  const std::string content =
      mirelo::platform::ReadWholeFile(Session().Cookies().getKeeneticCacheFile().value.path).value;
  EXPECT_THAT(content, ::testing::Not(HasSubstr(mirelo::testing::kTestPassword)));
}

}  // namespace
