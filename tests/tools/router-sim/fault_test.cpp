// Fault injection, request recording and connection counting.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/tools/router-sim/sim_client.h"

namespace router_sim_test {
namespace {

using router_sim::Fault;
using SimFaultTest = SignedInSimTest;

// The fault is added after the fixture has signed in and is limited to paths starting with
// /rci/show/. Two requests use up its count, and the third gets the normal answer without any
// clean-up.
TEST_F(SimFaultTest, NextRepliesCarryTheInjectedStatusAndBodyThenNormalOnesFollow) {
  Fault fault;
  fault.path_prefix = "/rci/show/";
  fault.count = 2;
  fault.status = 500;
  fault.body = "<html>oops</html>";
  fault.content_type = "text/html";
  sim_.AddFault(fault);
  for (int i = 0; i < 2; ++i) {
    auto reply = client_->Get("/rci/show/version");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(reply->body, "<html>oops</html>");
  }
  EXPECT_EQ(client_->GetJson("/rci/show/version")["vendor"], "Keenetic");
}

// A fault without a count hits a single request, so the same object is added again for the second
// half. The client sees the same failure both times; only SaveCount() tells whether the command
// ran: 0 when the connection drops first, 1 with pass_through.
TEST_F(SimFaultTest, DroppedConnectionGivesNoReplyAndSkipsTheCommand) {
  Fault fault;
  fault.close_connection = true;
  fault.path_prefix = "/rci/";
  sim_.AddFault(fault);
  auto dropped = client_->Post("/rci/", R"([{"parse":"system configuration save"}])");
  EXPECT_FALSE(dropped);
  EXPECT_EQ(sim_.SaveCount(), 0);

  fault.pass_through = true;  // the router performs the request, then the connection drops
  sim_.AddFault(fault);
  EXPECT_FALSE(client_->Post("/rci/", R"([{"parse":"system configuration save"}])"));
  EXPECT_EQ(sim_.SaveCount(), 1);
  EXPECT_TRUE(client_->Get("/rci/show/version"));
}

// How a reply ends, read from a raw socket: 0 for an orderly close, else the errno of the failed read.
int HowTheReplyEnds(int port, std::string& received) {
  // A raw socket is used because recv() tells the two endings apart: 0 for an orderly close, -1
  // with ECONNRESET for a reset.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  // No cookie is sent, so the reply need not be a 200; the caller checks only that a status line
  // came. Nor does the request ask for the connection to be closed, so the read loop ends when the
  // server ends it.
  const std::string request = "GET /rci/show/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would end
  // the whole test process.
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  char buffer[4096];
  ssize_t got = 0;
  while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) received.append(buffer, static_cast<size_t>(got));
  // Taken before close(), which may overwrite errno.
  const int ended = got == 0 ? 0 : errno;
  close(fd);
  return ended;
}

TEST_F(SimFaultTest, AShortBodyEndsWithACloseOrAReset) {
  for (const bool reset : {false, true}) {
    Fault fault;
    fault.short_body = true;
    fault.reset = reset;
    fault.path_prefix = "/rci/show/version";
    sim_.AddFault(fault);
    std::string received;
    EXPECT_EQ(HowTheReplyEnds(sim_.Port(), received), reset ? ECONNRESET : 0);
    // rfind with position 0 tests the beginning only: the status line must have arrived even when
    // a reset follows.
    EXPECT_EQ(received.rfind("HTTP/1.1 ", 0), 0U) << received;
  }
}

TEST_F(SimFaultTest, MalformedJsonAndInjected401) {
  // With no path prefix the fault takes the next request, whatever its path. The status remains
  // 200, so a client can notice the damage only by parsing the body.
  Fault malformed;
  malformed.malformed_json = true;
  sim_.AddFault(malformed);
  auto reply = client_->Get("/rci/show/system/mode");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_FALSE(nlohmann::json::accept(reply->body));

  Fault unauthorized;
  unauthorized.status = 401;
  sim_.AddFault(unauthorized);
  auto refused = client_->Get("/rci/show/system/mode");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  // An injected 401 brings a challenge like a genuine one, so a client can go on to sign in from
  // it.
  EXPECT_TRUE(refused->has_header("X-NDM-Challenge"));
}

// Sign-in keeps working while every query is refused, as when a session is lost again and again.
// The session opened meanwhile is real: its cookie is accepted as soon as the switch is off.
TEST_F(SimFaultTest, Always401RefusesQueriesButLetsSignInWork) {
  sim_.SetAlways401(true);
  EXPECT_EQ(client_->SignIn(), 200);
  auto refused = client_->Get("/rci/show/version");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  sim_.SetAlways401(false);
  auto accepted = client_->Get("/rci/show/version");
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, 200);
}

TEST_F(SimFaultTest, DelayedReplyStillArrives) {
  Fault slow;
  slow.delay = std::chrono::milliseconds(50);
  sim_.AddFault(slow);
  EXPECT_EQ(client_->GetJson("/rci/show/system/mode")["selected"], "router");
}

TEST_F(SimFaultTest, RecordsRequestsAndCountsConnectionsExactly) {
  // Drops what the fixture's own sign-in left behind, connections included, so the totals below
  // start from zero.
  sim_.ClearRequests();
  SimClient reused(sim_);  // keep-alive: every request below travels over one connection
  reused.SignIn();
  reused.Get("/rci/show/version");
  httplib::Client closing("127.0.0.1", sim_.Port());  // closes after each request
  closing.Get("/auth");
  closing.Get("/auth");

  // One kept-alive connection plus two closing ones make 3. The five requests are the GET and POST
  // of SignIn(), the version query and the two plain GETs, at indexes 0 to 4.
  EXPECT_EQ(sim_.ConnectionCount(), 3u);
  auto requests = sim_.Requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, "/auth");
  EXPECT_EQ(requests[1].Header("cookie"), reused.cookie());
  EXPECT_NE(requests[1].body.find("\"login\":\"admin\""), std::string::npos);
  // The client's port identifies its connection: equal for requests 0 and 2 on the reused one,
  // different for the two that each opened their own.
  EXPECT_EQ(requests[0].remote_port, requests[2].remote_port);
  EXPECT_NE(requests[3].remote_port, requests[4].remote_port);
}

TEST_F(SimFaultTest, BodiesOverTheLimitAreRefused) {
  // 1,048,577 bytes, one more than 1 MiB. The size decides before the content does, as a body that
  // is merely not JSON gets 400.
  auto reply = client_->Post("/rci/", std::string(1024 * 1024 + 1, ' '));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 413);
}

TEST_F(SimFaultTest, StopEndsIdleKeepAliveConnectionsAndStartServesTheSameState) {
  client_->Batch({"system configuration save"});
  const int port = sim_.Port();
  sim_.Stop();  // returns although client_ still holds an idle keep-alive connection
  EXPECT_FALSE(sim_.Running());
  // The same port is needed because client_ was built with it. The last query succeeds without a
  // new sign-in, so sessions outlive the restart just as the save count does.
  ASSERT_EQ(sim_.Start("127.0.0.1", port), port);
  EXPECT_EQ(sim_.SaveCount(), 1);
  EXPECT_EQ(client_->GetJson("/rci/show/system/mode")["active"], "router");
}

}  // namespace
}  // namespace router_sim_test
