/*
 * Tests how a request to the router is carried out: renewing a refused session, keeping one
 * connection, building the address, and deciding where the session cookie may be sent. Most tests
 * sign in first, then change the simulator, the settings or the cookie file, and send a plain
 * query through the common layer. The simulator's record of requests then shows what really went
 * out. That record starts empty after SignIn, so the counts cover only what the test itself
 * caused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelorestapi/common/cookie_cache_file.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "tests/support/router_fixture.h"

namespace {

using mirelo::testing::DropFault;
using mirelo::testing::ReplyFault;
using ::testing::HasSubstr;

// Adds nothing to the router fixture; it gives these tests their suite name.
class ApiClient : public mirelo::testing::RouterFixture {};

TEST_F(ApiClient, RefusedQuerySignsInOnceAndReturnsTheRepeatedBody) {
  SignIn();
  const std::string oldCookie = Session().Cookies().getAuthCookie().value;
  // The client still holds its cookie, but the router no longer knows it, so the next query is
  // refused.
  sim_.ExpireAllSessions();

  const auto body = Common().ExecuteGetSubPath("/rci/show/system/mode");
  ASSERT_FALSE(body.error) << body.error.Text();
  EXPECT_THAT(body.value, HasSubstr("\"active\""));
  // The refused query and its repeat. The single POST between them is the renewal, and the body
  // returned belongs to the repeat.
  EXPECT_EQ(RequestsTo("GET", "/rci/show/system/mode").size(), 2U);
  EXPECT_EQ(RequestsTo("POST", "/auth").size(), 1U);
  const std::string newCookie = Session().Cookies().getAuthCookie().value;
  EXPECT_NE(newCookie, oldCookie);
  EXPECT_EQ(RequestsTo("GET", "/rci/show/system/mode").back().Header("Cookie"), newCookie);
}

TEST_F(ApiClient, RouterThatKeepsRefusingIsRepeatedOnlyOnce) {
  SignIn();
  // The refusal goes on even after a new sign-in. Without the limit of one repeat the client would
  // sign in and ask again without end; with it, the caller gets the last reply and no error.
  sim_.SetAlways401(true);
  const auto body = Common().ExecuteGetSubPath("/rci/show/version");
  EXPECT_FALSE(body.error) << body.error.Text();
  EXPECT_EQ(RequestsTo("GET", "/rci/show/version").size(), 2U);
  EXPECT_EQ(RequestsTo("POST", "/auth").size(), 1U);
}

TEST_F(ApiClient, FailedRenewalBecomesTheRequestError) {
  SignIn();
  sim_.ExpireAllSessions();
  // The settings keep the former password, so the renewal fails and its error takes the place of
  // the refused query's.
  sim_.SetCredentials(mirelo::testing::kTestLogin, "changed on the router");
  const auto body = Common().ExecuteGetSubPath("/rci/show/version");
  EXPECT_EQ(body.error.Text(), "can't authorize in keenetic. Verify your login and password");
}

TEST_F(ApiClient, SequentialRequestsReuseOneConnection) {
  ASSERT_FALSE(Common().Auth());
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(Common().ExecuteGetSubPath("/rci/show/version").error);
  // The sign-in, itself several requests, and the five queries all share this connection.
  EXPECT_EQ(sim_.ConnectionCount(), 1U);
}

TEST_F(ApiClient, TrailingSlashesOfTheAddressAreDropped) {
  UseCredentials(mirelo::testing::kTestLogin, mirelo::testing::kTestPassword);
  // If the slashes were kept, a path would go out as "///rci/show/version", which the search for
  // "//" in each target would catch.
  settings_.URL += "//";
  SignIn();
  EXPECT_FALSE(Common().ExecuteGetSubPath("/rci/show/version").error);
  for (const auto& request : sim_.Requests()) EXPECT_THAT(request.target, ::testing::Not(HasSubstr("//")));
}

TEST_F(ApiClient, SessionCookieNeverReachesAnotherRouter) {
  SignIn();
  const std::string firstCookie = Session().Cookies().getAuthCookie().value;

  router_sim::Options options;
  // The second router has its own password, so the query can succeed only with a session opened
  // there.
  options.password = "second router";
  router_sim::RouterSim second(options);
  ASSERT_GT(second.Start(), 0);
  UseCredentials("admin", "second router");
  settings_.URL = second.BaseUrl();
  EXPECT_FALSE(Common().ExecuteGetSubPath("/rci/show/version").error);
  for (const auto& request : second.Requests())
    EXPECT_NE(request.Header("Cookie"), firstCookie) << request.path;
}

TEST_F(ApiClient, RedirectToAnotherHostCarriesNoSessionCookie) {
  SignIn();
  httplib::Server redirector;
  const std::string target = sim_.BaseUrl();
  // Sends each GET on to the same path at the simulator, which listens on another port.
  redirector.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    response.set_redirect(target + request.path);
  });
  // Binding comes before the thread starts because the client needs the port number.
  const int port = redirector.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { redirector.listen_after_bind(); });

  // The client still holds the session cookie of these settings; only the address moves.
  const std::string cookie = Session().Cookies().getAuthCookie().value;
  auto client = Common().GetApiClient();
  ASSERT_FALSE(client.error);
  client.value->SetBaseUrl("http://127.0.0.1:" + std::to_string(port));
  const auto reply = client.value->Get("/rci/show/version");
  // The server is stopped and its thread joined before the reply is judged, since an ASSERT there
  // may leave the test and a std::thread must not be destroyed while joinable.
  redirector.stop();
  serving.join();

  ASSERT_TRUE(reply.Received()) << reply.error.Text();
  const auto redirected = RequestsTo("GET", "/rci/show/version");
  // Shows that the redirect was followed; without a request at the simulator the cookie comparison
  // would have nothing to look at.
  ASSERT_FALSE(redirected.empty());
  EXPECT_NE(redirected.front().Header("Cookie"), cookie);
}

TEST_F(ApiClient, MalformedAddressFailsWithoutSending) {
  settings_.URL = "ht!tp://bad address";
  const auto body = Common().ExecuteGetSubPath("/rci/show/version");
  EXPECT_TRUE(body.error);
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(ApiClient, UnreadableCookieFileStopsEveryRequestAndIsNamed) {
  const std::string path = Session().Cookies().getKeeneticCacheFile().value.path;
  mirelo::testing::TempDirectory scratch;
  // Correctly paired brackets, 100,000 deep: valid JSON that is refused for its depth alone.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  for (const auto& [content, reason] :
       {std::pair<std::string, std::string>{"{\"cookie\": 7}", "type must be object"},
        {deep, "nested deeper than 64 levels"}}) {
    // Overwrites the cookie file in place, so each round meets its own kind of damage.
    std::filesystem::copy_file(scratch.WriteFile("bad", content), path,
                               std::filesystem::copy_options::overwrite_existing);
    const auto body = Common().ExecuteGetSubPath("/rci/show/version");
    EXPECT_THAT(body.error.Text(), HasSubstr("cookie cache file " + path + " is damaged"));
    EXPECT_THAT(body.error.Text(), HasSubstr(reason));
    EXPECT_TRUE(sim_.Requests().empty());
  }
}

}  // namespace
