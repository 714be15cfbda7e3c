// The HTTP client's bounds on one request: stalls, slow replies, oversized and compressed bodies,
// redirects to other schemes, and how often a request may reach the server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <stop_token>
#include <thread>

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
using mirelo::operation::StopCondition;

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

// The client here has no stall, attempt or total limit, its connect time-out (which libcurl keeps
// armed for the whole transfer) is longer than the request's deadline, and the stop comes once
// libcurl's 200 ms connection timer is past: nothing but the stop's wake-up ends the wait on a reply
// silent after its headers before that deadline. A transfer that ends before it was woken in its wait,
// not found stopped at a later check.
TEST_F(ClientBounds, AStopOrACutWakesATransferWaitingOnASilentReply) {
  FaultOnPage({.trickle = 1h});
  ClientOptions unbounded;
  unbounded.connectTimeout = 10min;
  unbounded.stallTimeout = 0ms;
  unbounded.attemptTimeout = 0ms;
  for (const bool cut : {false, true}) {
    sim_.ClearRequests();
    Client client(unbounded);
    client.SetBaseUrl(sim_.BaseUrl());
    std::stop_source stop;
    std::stop_source cutting;
    auto request = client.NewRequest("GET", "/");
    request.stop = StopCondition(stop.get_token(), cutting.get_token(), StopCondition::Clock::now() + 60s);
    std::future<Reply> reply = std::async(std::launch::async, [&] { return client.Send(request); });
    while (PageRequests() == 0) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(500ms);  // past libcurl's connection timer; not a bound
    (cut ? cutting : stop).request_stop();
    const Reply ended = reply.get();
    EXPECT_FALSE(request.stop.Expired()) << "the transfer waited for the deadline; cut: " << cut;
    EXPECT_EQ(ended.delivery, Delivery::NoReply) << cut;
    EXPECT_THAT(ended.error.Text(),
                HasSubstr("the operation was stopped (GET \"" + sim_.BaseUrl() + "/\" cut short)"))
        << cut;
    EXPECT_EQ(PageRequests(), 1U) << "a stopped request is not tried again; cut: " << cut;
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
