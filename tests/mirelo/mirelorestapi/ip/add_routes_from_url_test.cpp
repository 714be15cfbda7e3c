/*
 * Runs AddRoutesFromBatUrl against a local web server that plays good and bad hosts, with the
 * simulated router on the other side. The routing table comes first, then the download, then the
 * same filtering and sending as for a file. Most tests look at how a download may fail: status,
 * redirects, time, size, scheme or connection. In these cases no batch may reach the router, and
 * hit counts on the server show whether a request was repeated.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "tests/mirelo/mirelorestapi/ip/ip_fixture.h"
#include "tests/mirelo/mirelorestapi/ip/route_list_server.h"

namespace mirelo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Long enough for replies over loopback, and short enough that the tests which wait for a time-out
// stay quick.
constexpr std::chrono::milliseconds kShortTimeout{300};

class AddRoutesFromBatUrl : public IpFixture {
 protected:
  // The console text is captured in any case and handed over only if the caller passes a string
  // for it.
  Error Add(const std::string& url, std::string* console = nullptr,
            std::chrono::milliseconds timeout = kShortTimeout) {
    Error error;
    const std::string output = Console([&] { error = Ip().AddRoutesFromBatUrl(url, kTunnel, timeout); });
    if (console != nullptr) *console = output;
    return error;
  }

  RouteListServer web_{
      "route ADD 10.20.0.0 MASK 255.255.0.0 0.0.0.0\n"
      "route ADD 172.16.0.0 MASK 255.255.0.0 0.0.0.0\n"
      "route ADD 8.8.8.8 MASK 255.255.255.255 0.0.0.0\n"};
};

TEST_F(AddRoutesFromBatUrl, AddsTheUncoveredRoutesOfAPublishedList) {
  AddNetworkRoute("10.0.0.0", "255.0.0.0", kTunnel);
  const std::string url = web_.Url("/list.bat");
  std::string console;
  const Error error = Add(url, &console);

  EXPECT_FALSE(error) << error.Text();
  EXPECT_THAT(sim_.Commands(),
              ElementsAre("ip route 172.16.0.0 255.255.0.0 Wireguard0 auto",
                          "ip route 8.8.8.8 255.255.255.255 Wireguard0 auto", "system configuration save"));
  EXPECT_EQ(console,
            "\u231b   Fetching ip routing table ...\n"
            "\u2705   Fetching ip routing table completed after T\n"
            "\u231b   Fetching " +
                url +
                " url ...\n"
                "\u2705   Fetching " +
                url +
                " url completed after T\n"
                "\u231b   Adding new 2 static routes to Wireguard0 interface ...\n"
                "\u2705   Adding new 2 static routes to Wireguard0 interface completed after T\n");
}

TEST_F(AddRoutesFromBatUrl, FollowsARedirect) {
  EXPECT_FALSE(Add(web_.Url("/moved")));
  EXPECT_EQ(web_.Hits("/moved"), 1);
  EXPECT_EQ(web_.Hits("/list.bat"), 1);
  // Nothing in the table covers the list this time, so all three routes arrive.
  EXPECT_EQ(sim_.UserRoutes().size(), 3u);
}

TEST_F(AddRoutesFromBatUrl, GivesUpAfterTenRedirects) {
  const Error error = Add(web_.Url("/loop"));
  EXPECT_THAT(error.Text(), HasSubstr("redirects"));
  // The first request plus ten followed redirects make eleven hits; the next redirect is given up.
  EXPECT_EQ(web_.Hits("/loop"), 11);
  EXPECT_EQ(Batches(), 0u);
}

TEST_F(AddRoutesFromBatUrl, AnErrorStatusIsAFailedDownload) {
  const std::string url = web_.Url("/missing");
  std::string console;
  const Error error = Add(url, &console);
  EXPECT_EQ(error.Text(), "wrong status code in response from " + url + ": 404 Not Found");
  EXPECT_THAT(console, HasSubstr("\u26d4   Fetching " + url + " url failed after T\n"));
  EXPECT_EQ(Batches(), 0u);
}

TEST_F(AddRoutesFromBatUrl, AnHtmlPageIsNoRouteList) {
  const Error error = Add(web_.Url("/page"));
  // The page is treated as a route list like any other text, and each of its two lines is reported
  // as invalid.
  EXPECT_EQ(error.Text(),
            "line has invalid format: '<!DOCTYPE html>'; "
            "line has invalid format: '<html><body><h1>Not Found</h1></body></html>'");
  EXPECT_EQ(Batches(), 0u);
}

TEST_F(AddRoutesFromBatUrl, AnEmptyReplyNeedsNothing) {
  const std::string url = web_.Url("/empty");
  std::string console;
  EXPECT_FALSE(Add(url, &console));
  EXPECT_THAT(console, HasSubstr("      \u25aa No need to add new static routes from " + url + " url\n"));
  EXPECT_EQ(Batches(), 0u);
}

TEST_F(AddRoutesFromBatUrl, ASilentServerTimesOutAfterOneAttempt) {
  const std::string url = web_.Url("/slow");
  std::string console;
  const Error error = Add(url, &console);
  EXPECT_THAT(error.Text(), HasSubstr("timed out"));
  EXPECT_THAT(console, HasSubstr("\u26d4   Fetching " + url + " url failed after T\n"));
  // A time-out is final: a second attempt would show as another hit and double the waiting time.
  EXPECT_EQ(web_.Hits("/slow"), 1);
  EXPECT_EQ(Batches(), 0u);
}

// The time limit covers the whole transfer, not the gap between two pieces, so a server that keeps
// sending slowly can't stretch it.
TEST_F(AddRoutesFromBatUrl, AListTricklingPastTheTimeOutIsCut) {
  const Error error = Add(web_.Url("/trickle"));
  EXPECT_THAT(error.Text(), HasSubstr("timed out"));
  EXPECT_EQ(web_.Hits("/trickle"), 1);
  EXPECT_EQ(Batches(), 0u);
}

// A stop or the deadline ends a download in flight, whatever time the download itself has left.
TEST_F(AddRoutesFromBatUrl, AStopOrTheDeadlineCutsADownloadInFlight) {
  Console([&] { ASSERT_FALSE(Ip().ShowIpRoute(kTunnel).error); });  // stored: only the download is left
  const std::string url = web_.Url("/slow");
  for (const bool stopAsked : {true, false}) {
    std::stop_source stop;
    // Each round leaves one way to end: when a stop is asked for, the deadline is out of reach;
    // otherwise it falls 200 ms from now and no stop comes.
    const auto deadline = stopAsked ? operation::StopCondition::Clock::time_point::max()
                                    : operation::StopCondition::Clock::now() + std::chrono::milliseconds(200);
    const mirelorestapi::keeneticIp ip(
        Session(),
        operation::OperationContext(console_, operation::StopCondition(stop.get_token(), deadline)));
    // Hits add up over both rounds, so a new request is recognised by a change from this count.
    const int hitsBefore = web_.Hits("/slow");
    Error error;
    Console([&] {
      // The download's own limit of one minute is far longer than either round should take, so it
      // can't be what ends the call.
      std::thread add([&] { error = ip.AddRoutesFromBatUrl(url, kTunnel, std::chrono::minutes(1)); });
      // Asking for the stop only after the server has seen the request makes sure that it meets a
      // running download and not one yet to start.
      if (stopAsked) {
        while (web_.Hits("/slow") == hitsBefore) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stop.request_stop();
      }
      // The thread writes error, so it must be joined before error is read.
      add.join();
    });
    EXPECT_THAT(error.Text(),
                HasSubstr(stopAsked ? "the operation was stopped (GET \"" + url + "\" cut short)"
                                    : "the operation ran out of time"));
  }
  EXPECT_EQ(Batches(), 0u);
}

// Room for 64 MiB to travel over loopback: the limit, not the clock, must end these downloads.
TEST_F(AddRoutesFromBatUrl, AListOverSixtyFourMebibytesIsRefusedEvenWhenCompressed) {
  // The second path covers a compressed reply: the limit applies to the decoded size, so few bytes
  // on the wire don't get a huge list through.
  for (const std::string path : {"/oversized", "/bomb"}) {
    const std::string url = web_.Url(path);
    const Error error = Add(url, nullptr, std::chrono::seconds(60));
    EXPECT_EQ(error.Text(),
              "GET \"" + url + "\": the reply is larger than the limit of 64 MiB (counted after decoding)");
  }
  EXPECT_EQ(Batches(), 0u);
}

TEST_F(AddRoutesFromBatUrl, ARedirectToAnotherSchemeIsNotFollowed) {
  const Error error = Add(web_.Url("/elsewhere"));
  // The error names the address that was asked for, so the user can recognise it.
  EXPECT_THAT(error.Text(), HasSubstr(web_.Url("/elsewhere")));
  EXPECT_EQ(Batches(), 0u);
}

TEST_F(AddRoutesFromBatUrl, ARefusedConnectionIsTheClientsError) {
  const RefusingAddress refusing;
  const Error error = Add(refusing.Url());
  EXPECT_THAT(error.Text(), HasSubstr(refusing.Url()));
  EXPECT_EQ(Batches(), 0u);
}

}  // namespace
}  // namespace mirelo::testing
