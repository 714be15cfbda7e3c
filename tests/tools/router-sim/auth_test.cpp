// Sign-in: the answer, the 401 shape, sessions and their expiry.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/router-sim/sim_client.h"

namespace router_sim_test {
namespace {

using ::testing::MatchesRegex;

// Runs without a simulator and pins the digest itself. The arguments go in the order login, realm,
// password, challenge; all four are text, so a swapped pair would still compile and only this
// expected value would show it.
TEST(SimAuth, AnswerMatchesThePublishedVector) {
  EXPECT_EQ(router_sim::AuthAnswer("admin", "Keenetic Ultra", "secret", "0123456789abcdef0123456789abcdef"),
            "9071bc0aeee8b97dfe926020c8aaeb35951c0f67998f1027eea5465643bc3632");
}

class SimAuthTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a port
  // that was never opened.
  void SetUp() override { ASSERT_GT(sim_.Start(), 0); }
  router_sim::RouterSim sim_{TestOptions()};
};

// Neither request carries a cookie: Get() sends one only after SignIn() has stored it, and a
// Set-Cookie seen by Get() is not kept. The second request is therefore as unknown to the router
// as the first.
TEST_F(SimAuthTest, EveryUnauthorizedReplyOpensANewSession) {
  SimClient client(sim_);
  auto first = client.Get("/auth");
  auto second = client.Get("/rci/show/version");
  ASSERT_TRUE(first && second);
  for (const httplib::Response* reply : {&*first, &*second}) {
    EXPECT_EQ(reply->status, 401);
    EXPECT_EQ(reply->get_header_value("X-NDM-Realm"), "Keenetic Ultra");
    EXPECT_THAT(reply->get_header_value("X-NDM-Challenge"), MatchesRegex("[A-Z]{32}"));
    // MatchesRegex must match the whole header, so a further cookie attribute or a session value
    // that is not 16 letters long fails here.
    EXPECT_THAT(reply->get_header_value("Set-Cookie"),
                MatchesRegex("[A-Z]+=[A-Z]{16}; Path=/; SameSite=Lax; Max-Age=300"));
    EXPECT_THAT(reply->get_header_value("WWW-Authenticate"), MatchesRegex("x-ndw2-interactive realm=\".*"));
  }
  EXPECT_NE(first->get_header_value("X-NDM-Challenge"), second->get_header_value("X-NDM-Challenge"));
  EXPECT_NE(first->get_header_value("Set-Cookie"), second->get_header_value("Set-Cookie"));
}

TEST_F(SimAuthTest, CorrectAnswerSignsInAndTheSessionServesQueries) {
  SimClient client(sim_);
  ASSERT_EQ(client.SignIn(), 200);
  auto auth = client.Get("/auth");
  ASSERT_TRUE(auth);
  EXPECT_EQ(auth->status, 200);
  EXPECT_EQ(client.GetJson("/rci/show/system/mode")["active"], "router");
  EXPECT_EQ(client.GetJson("/rci/show/version")["model"], "Keenetic Ultra");
}

TEST_F(SimAuthTest, WrongAnswersAndMissingCookiesAreRefused) {
  SimClient wrong_password(sim_);
  // SignIn() hands back 401 only from its POST, because a 401 to the opening GET is what lets it
  // go on. This is thus the refusal of the answer.
  EXPECT_EQ(wrong_password.SignIn("admin", "not-it"), 401);
  SimClient wrong_login(sim_);
  EXPECT_EQ(wrong_login.SignIn("root", "secret"), 401);

  // A plain client skips the GET, so its POST names no session; that is answered with 400, not
  // with the 401 of a wrong password.
  httplib::Client bare("127.0.0.1", sim_.Port());
  auto no_cookie = bare.Post("/auth", R"({"login":"admin","password":"x"})", "application/json");
  ASSERT_TRUE(no_cookie);
  EXPECT_EQ(no_cookie->status, 400);
}

TEST_F(SimAuthTest, ChangedCredentialsAndRealmApplyToTheNextSignIn) {
  sim_.SetCredentials("operator", "other");
  // SignIn() reads the realm from the challenge reply, so the new name enters the digest without
  // any change in the client.
  sim_.SetRealm("Keenetic Hopper");
  SimClient client(sim_);
  EXPECT_EQ(client.SignIn("admin", "secret"), 401);
  EXPECT_EQ(client.SignIn("operator", "other"), 200);
}

TEST_F(SimAuthTest, ExpiredSessionsAreRefusedWithAFreshChallenge) {
  SimClient client(sim_);
  ASSERT_EQ(client.SignIn(), 200);
  // The client keeps its old cookie and sends it again, so the 401 below is about the ended
  // session and not about a missing cookie.
  sim_.ExpireAllSessions();
  auto expired = client.Get("/rci/show/version");
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->status, 401);
  EXPECT_TRUE(expired->has_header("X-NDM-Challenge"));

  ASSERT_EQ(client.SignIn(), 200);
  sim_.SetSessionIdle(std::chrono::milliseconds(0));  // every session is already idle for too long
  auto idle = client.Get("/rci/show/version");
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->status, 401);
}

}  // namespace
}  // namespace router_sim_test
