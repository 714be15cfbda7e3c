// The browser window's sessions: tickets that work once and for a short time, a session of its own
// for each, which lasts while its page holds a progress stream; on a clock of the test's, and once on
// the wire against a server in this process.
#include "shell/devserver/session_gate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "shell/devserver/server.h"
#include "tests/shell/devserver/raw_connection.h"

namespace mireloui::testing {
namespace {

using shell::devserver::SessionGate;
using shell::devserver::SessionTiming;
using ::testing::MatchesRegex;
using namespace std::chrono_literals;

constexpr SessionTiming kTiming{.ticketWithin = 5s, .unheldWithin = 10s};

// A gate on a clock that moves only when the test says.
class GateOnTestClock {
 public:
  // "name=value" of the session the ticket opens; empty when it opens none.
  std::string Redeemed(const std::string& ticket) {
    const std::optional<std::string> setCookie = gate.Redeem(ticket);
    // Set-Cookie may carry attributes after the first ';', but a browser sends back only the name
    // and value. The cut leaves what a Cookie header holds, which is the form Admits() and Hold()
    // are given.
    return setCookie ? setCookie->substr(0, setCookie->find(';')) : "";
  }
  std::string NewTicket() {
    // The callback runs when a ticket is finished with: redeemed, found too late or ended with the
    // run. `spent` counts those.
    return gate.NewTicket([this] { ++spent; }).value;
  }

  // Declared before `gate`, whose clock reads it through `this`: members are initialised in order,
  // so the time is set before the gate can ask for it.
  SessionGate::Clock::time_point now = SessionGate::Clock::now();
  SessionGate gate{kTiming, [this] { return now; }};
  int spent = 0;
};

TEST(SessionGate, AdmitsOnlyTheSessionCookieItself) {
  GateOnTestClock clock;
  const std::string cookie = clock.Redeemed(clock.NewTicket());
  ASSERT_THAT(cookie, MatchesRegex("mireloui_session_1=[0-9a-f]{64}"));
  const std::string session = cookie.substr(cookie.find('=') + 1);
  // The cookie is found among others, with or without a space after the ';'. The refused headers
  // cover an empty or lengthened value, another or no session number, a longer name, the right
  // value under a foreign name, and a wrong value of the right length.
  const std::vector<std::pair<std::string, bool>> headers = {
      {cookie, true},
      {"a=1; " + cookie + "; b=2", true},
      {"a=1;" + cookie, true},
      {"", false},
      {"mireloui_session_1=", false},
      {"mireloui_session_1=" + session + "0", false},
      {"mireloui_session_2=" + session, false},
      {"mireloui_session=" + session, false},
      {"xmireloui_session_1=" + session, false},
      {"other=" + session, false},
      {"mireloui_session_1=" + std::string(session.size(), '0'), false},
  };
  for (const auto& [header, admitted] : headers) EXPECT_EQ(clock.gate.Admits(header), admitted) << header;
}

TEST(SessionGate, ATicketOpensOneSessionOnlyOnceAndOnlyWithinItsBound) {
  struct Case {
    const char* name;
    std::chrono::milliseconds after;
    bool opens;
  };
  // The ticket bound is inclusive: with 5s, a ticket redeemed after 5000 ms opens a session and
  // one after 5001 ms does not.
  for (const Case& each : {Case{"at once", 0ms, true}, Case{"at the bound", kTiming.ticketWithin, true},
                           Case{"past the bound", kTiming.ticketWithin + 1ms, false}}) {
    GateOnTestClock clock;
    const std::string ticket = clock.NewTicket();
    clock.now += each.after;
    const std::string cookie = clock.Redeemed(ticket);
    EXPECT_EQ(!cookie.empty(), each.opens) << each.name;
    EXPECT_EQ(clock.spent, 1) << each.name << ": spent once it was taken or found too late";
    EXPECT_EQ(clock.Redeemed(ticket), "") << each.name << ": a ticket works once";
    EXPECT_EQ(clock.spent, 1) << each.name;
  }
}

TEST(SessionGate, EachTicketOpensASessionOfItsOwnThatEndsWhenUnheldForTheBound) {
  GateOnTestClock clock;
  const std::string first = clock.Redeemed(clock.NewTicket());
  const std::string second = clock.Redeemed(clock.NewTicket());
  ASSERT_THAT(second, MatchesRegex("mireloui_session_2=[0-9a-f]{64}"));
  // The names differ by their number in any case, so the comparison starts at the '=' to show that
  // the secret values differ too.
  EXPECT_NE(first.substr(first.find('=')), second.substr(second.find('=')));
  // Hold() returns the numbers of the sessions it took hold of, here 1 for mireloui_session_1;
  // Release() needs the same list back.
  const std::vector<std::uint64_t> held = clock.gate.Hold(first);
  EXPECT_EQ(held, std::vector<std::uint64_t>{1});

  // Both sessions were made at the same clock time. The unheld one is admitted at 9999 ms and
  // refused at 10000 ms, so this bound is exclusive, unlike the ticket's. Being admitted at 9999
  // ms did not extend it either.
  clock.now += kTiming.unheldWithin - 1ms;
  EXPECT_TRUE(clock.gate.Admits(second)) << "never held, counted from its making";
  clock.now += 1ms;
  EXPECT_FALSE(clock.gate.Admits(second));
  EXPECT_TRUE(clock.gate.Hold(second).empty()) << "an ended session is not held again";

  clock.now += 10 * kTiming.unheldWithin;
  EXPECT_TRUE(clock.gate.Admits(first)) << "held by its page's stream";
  EXPECT_TRUE(clock.gate.Admits(second + "; " + first)) << "a page of the same browser carries both";
  // The bound now counts from the release and not from the session's making, over 100 s ago:
  // another 9999 ms are admitted, 10000 ms are not.
  clock.gate.Release(held);
  clock.now += kTiming.unheldWithin - 1ms;
  EXPECT_TRUE(clock.gate.Admits(first)) << "its page may open its stream again meanwhile";
  clock.now += 1ms;
  EXPECT_FALSE(clock.gate.Admits(first));
}

TEST(SessionGate, EveryTicketAndSessionEndsWithTheRun) {
  GateOnTestClock clock;
  const std::string cookie = clock.Redeemed(clock.NewTicket());
  // A held session outlasts the unheld bound, but EndAll() ends it all the same.
  clock.gate.Hold(cookie);
  const std::string ticket = clock.NewTicket();
  clock.gate.EndAll();
  // One for the ticket redeemed above, one for the ticket EndAll() ended before it was used.
  EXPECT_EQ(clock.spent, 2);
  EXPECT_FALSE(clock.gate.Admits(cookie));
  EXPECT_EQ(clock.Redeemed(ticket), "");
  EXPECT_TRUE(clock.gate.NewTicket().error);
}

// Its Quit() does nothing, so the wire test can post runtime.Quit repeatedly as a harmless call
// and look only at the status.
class PageWithoutDesktop : public shell::RunContext {
 public:
  mirelo::Result<std::string> OpenFileDialog(const shell::FileDialogOptions&) override { return {"", {}}; }
  mirelo::Error BrowserOpenURL(const std::string&) override { return {}; }
  void Quit() override {}
};

// On the wire: the page's progress stream holds its session; once the stream has gone, the session's
// calls are refused after the bound, and not before.
TEST(SessionGate, ASessionEndsOnceItsPageHasHeldNoStreamForTheBound) {
  // This test runs on real time, so the unheld bound is short to keep it quick, while the ticket's
  // leaves a slow machine ample time to redeem it.
  constexpr SessionTiming kShort{.ticketWithin = 60s, .unheldWithin = 300ms};
  PageWithoutDesktop window;
  const shell::Dispatcher dispatcher(shell::MethodTable{}, window);
  shell::devserver::EventStream events;
  shell::devserver::Server server(dispatcher, "", events, {.streams = {.check = 20ms}});
  SessionGate gate(kShort);
  server.AdmitBySession(gate);
  // Binding before the thread starts gives the port that the clients below need.
  const int port = server.Bind(shell::devserver::ParseLoopbackAddress("127.0.0.1:0").value).value;
  std::thread listening([&server] { server.Listen(); });

  httplib::Client client("127.0.0.1", port);
  const httplib::Result exchange = client.Get(SessionGate::kExchangePrefix + gate.NewTicket().value);
  ASSERT_TRUE(exchange);
  EXPECT_EQ(exchange->status, 303);
  const std::string setCookie = exchange->get_header_value("Set-Cookie");
  const httplib::Headers cookie{{"Cookie", setCookie.substr(0, setCookie.find(';'))}};
  const auto call = [&] {
    const httplib::Result reply =
        client.Post("/bridge/call", cookie, R"({"name": "runtime.Quit", "args": []})", "application/json");
    // 0 stands for no reply at all and matches neither status expected below.
    return reply ? reply->status : 0;
  };
  auto stream = std::make_unique<RawConnection>(port);
  ASSERT_TRUE(stream->Send("GET /bridge/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nCookie: " + cookie.begin()->second + "\r\n\r\n"));
  // The stream's headers show that the server has accepted it, so the sleep below measures a
  // session that is held.
  ASSERT_TRUE(stream->WaitFor("text/event-stream"));
  // 900 ms, three times the bound: a session counted as unheld would have ended by now.
  std::this_thread::sleep_for(3 * kShort.unheldWithin);
  EXPECT_EQ(call(), 200) << "held by the open stream";

  stream.reset();
  // The calls in the loop below do not prolong the session; if they did, it would never end.
  const auto gone = std::chrono::steady_clock::now();
  while (call() == 200) std::this_thread::sleep_for(10ms);
  // Only the lower limit is checked, since the server may notice the lost stream a little late and
  // refuse later than 300 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - gone, kShort.unheldWithin);
  EXPECT_EQ(call(), 403);
  // Listen() occupies its thread until the server is stopped, so stopping comes before the join.
  server.Stop();
  listening.join();
}

}  // namespace
}  // namespace mireloui::testing
