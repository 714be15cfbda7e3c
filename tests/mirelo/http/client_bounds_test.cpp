// The HTTP client's bounds on one request: stalls, slow replies, oversized and compressed bodies,
// redirects to other schemes, and how often a request may reach the server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mirelo/http/client.h"
#include "tests/mirelo/mirelorestapi/ip/route_list_server.h"
#include "tools/router-sim/router_sim.h"

namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;
using mirelo::http::Client;
using mirelo::http::ClientOptions;
using mirelo::http::Delivery;
using mirelo::http::Reply;
using mirelo::http::ResendRule;

// Bounds small enough for a test; the rules are the same as the program's 30 s, 60 s and 64 MiB.
ClientOptions ShortBounds() {
  ClientOptions options;
  options.stallTimeout = 400ms;
  options.attemptTimeout = 1500ms;
  options.maxBodyBytes = std::size_t{1} << 20;
  return options;
}

class ClientBounds : public ::testing::Test {
 protected:
  ClientBounds() : sim_(SimOptions()), client_(ShortBounds()) {
    sim_.Start();
    client_.SetBaseUrl(sim_.BaseUrl());
  }

  static router_sim::Options SimOptions() {
    router_sim::Options options;
    options.password = "unused";
    return options;
  }

  // A fault on every GET of the simulator's front page, which answers without a sign-in.
  void FaultOnPage(router_sim::Fault fault) {
    fault.method = "GET";
    fault.path_prefix = "/";
    fault.count = -1;
    sim_.AddFault(fault);
  }

  std::size_t PageRequests() const { return sim_.Requests().size(); }

  router_sim::RouterSim sim_;
  Client client_;
};

TEST_F(ClientBounds, EachAttemptEndsWithAClearErrorAndIsRepeatedOnlyWithoutAReplyHeader) {
  struct Case {
    const char* name;
    router_sim::Fault fault;
    const char* error;
    std::size_t attempts;
  };
  const std::vector<Case> cases = {
      {"accepted, never answered", {.never_answer = true}, "no reply progress for 400 ms", 4},
      {"headers, then silence", {.trickle = 1h}, "no reply progress for 400 ms", 1},
      {"a byte every 100 ms", {.trickle = 100ms}, "not ended 1500 ms after it started", 1},
      {"half the body, then closed", {.short_body = true}, "transfer closed", 1},
      {"oversized body",
       {.oversized_body = 3 << 20},
       "the reply is larger than the limit of 1 MiB (counted after decoding)",
       1},
      {"gzip bomb",
       {.gzip_bomb = std::size_t{8} << 20},
       "the reply is larger than the limit of 1 MiB (counted after decoding)",
       1},
  };
  for (const Case& test : cases) {
    sim_.ClearFaults();
    sim_.ClearRequests();
    FaultOnPage(test.fault);
    const Reply reply = client_.Get("/");
    EXPECT_FALSE(reply.Received()) << test.name;
    EXPECT_THAT(reply.error.Text(), HasSubstr("GET \"" + sim_.BaseUrl() + "/\": " + test.error)) << test.name;
    EXPECT_EQ(PageRequests(), test.attempts) << test.name;
  }
}

TEST_F(ClientBounds, RedirectsLeaveHttpForNoOtherScheme) {
  router_sim::Fault redirect{.status = 302};
  redirect.location = "file:///etc/passwd";
  FaultOnPage(redirect);
  const Reply reply = client_.Get("/");
  EXPECT_FALSE(reply.Received());
  EXPECT_THAT(reply.error.Text(), HasSubstr("file"));
  EXPECT_EQ(PageRequests(), 1U);
}

// The router acts on the request, then the connection drops before any reply.
router_sim::Fault LostReply() {
  router_sim::Fault lost{.method = "POST", .path_prefix = "/rci/", .count = -1, .close_connection = true};
  lost.pass_through = true;
  return lost;
}

TEST_F(ClientBounds, ALostReplyReachesTheServerAtMostFourTimesCountingLibcurlsOwnResends) {
  sim_.AddFault(LostReply());
  // A kept-alive connection first, so that libcurl has one to find dead and re-send on.
  (void)client_.Get("/");
  sim_.ClearRequests();
  const Reply reply = client_.PostJson("/rci/", "[]");
  EXPECT_EQ(reply.delivery, Delivery::NoReply);
  EXPECT_TRUE(reply.reachedServer);
  EXPECT_LE(sim_.Requests().size(), 4U);
}

TEST_F(ClientBounds, ARequestMarkedNotDeliveredIsNeverSentTwice) {
  sim_.AddFault(LostReply());
  (void)client_.Get("/");
  sim_.ClearRequests();
  auto request = client_.NewRequest("POST", "/rci/", "[]", {{"Content-Type", "application/json"}});
  request.resend = ResendRule::NotDelivered;
  const Reply reply = client_.Send(request);
  EXPECT_FALSE(reply.Received());
  EXPECT_TRUE(reply.reachedServer);
  EXPECT_EQ(sim_.Requests().size(), 1U);
}

TEST(ClientResend, ARefusedConnectionIsTriedAgainEvenWhenTheRequestMustNotArriveTwice) {
  const mirelo::testing::RefusingAddress refusing;
  Client client(ShortBounds());
  client.SetBaseUrl(refusing.Url());
  auto request = client.NewRequest("POST", "/rci/", "[]");
  request.resend = ResendRule::NotDelivered;
  const Reply reply = client.Send(request);
  EXPECT_EQ(reply.delivery, Delivery::NoReply);
  EXPECT_FALSE(reply.reachedServer);
  EXPECT_THAT(reply.error.Text(), HasSubstr("POST"));
}

}  // namespace
