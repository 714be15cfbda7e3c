// The web mode's connection limits, against a server in this process whose one method waits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "shell/devserver/server.h"
#include "tests/shell/devserver/client_as_user.h"
#include "tests/shell/devserver/raw_connection.h"
#include "tests/shell/devserver/stop_bound.h"

namespace mireloui::testing {
namespace {

using shell::devserver::ConnectionThreads;
using shell::devserver::ServerLimits;
using shell::devserver::SessionGate;
using shell::devserver::ThreadStarter;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Optional;
using ::testing::StartsWith;
using namespace std::chrono_literals;

constexpr const char* kServerToken = "test-token";
constexpr const char* kHoldCall = R"({"name": "App.Hold", "args": []})";
// Bounds a test that went wrong; never reached when the server works.
constexpr std::chrono::seconds kLongestWait{120};

class NoWindow : public shell::RunContext {
 public:
  mirelo::Result<std::string> OpenFileDialog(const shell::FileDialogOptions&) override { return {"", {}}; }
  mirelo::Error BrowserOpenURL(const std::string&) override { return {}; }
  void Quit() override {}
};

// Keeps every call inside until opened, counting how many were inside at once.
class Gate {
 public:
  std::string Hold() {
    std::unique_lock lock(mutex_);
    ++entered_;
    most_ = std::max(most_, ++inside_);
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --inside_;
    return "passed";
  }
  // False when fewer calls came in within the bound.
  bool WaitUntilInside(int count, std::chrono::seconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return inside_ >= count; });
  }
  void Open() {
    const std::scoped_lock lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  int Most() {
    const std::scoped_lock lock(mutex_);
    return most_;
  }
  int Entered() {
    const std::scoped_lock lock(mutex_);
    return entered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0;
  int most_ = 0;
  int entered_ = 0;
  bool open_ = false;
};

class WebModeServer {
 public:
  // With `sessions`, calls are admitted by its cookies, as in the program window.
  explicit WebModeServer(Gate& gate, ServerLimits limits = {}, ThreadStarter startThread = {},
                         SessionGate* sessions = nullptr)
      : gate_(gate),
        dispatcher_(Bound(gate), window_),
        server_(dispatcher_, kServerToken, events_, limits, std::move(startThread)) {
    if (sessions != nullptr) server_.AdmitBySession(*sessions);
    const mirelo::Result<shell::devserver::ListenAddress> listen =
        shell::devserver::ParseLoopbackAddress("127.0.0.1:0");
    port_ = server_.Bind(listen.value).value;
    listening_ = std::thread([this] { server_.Listen(); });
  }
  ~WebModeServer() {
    gate_.Open();  // stopping waits for the calls inside
    Stop();
  }

  // Returns once every connection has ended.
  void Stop() {
    server_.Stop();
    if (listening_.joinable()) listening_.join();
  }

  int Port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

  // The status of one call on a connection of its own; 0 when no reply came.
  int Call() const {
    httplib::Client client("127.0.0.1", port_);
    // A waiting call is not an idle one: on a busy machine the others may take a while to leave.
    client.set_read_timeout(kLongestWait);
    const httplib::Result reply =
        client.Post("/bridge/call", {{"X-Bridge-Token", kServerToken}}, kHoldCall, "application/json");
    return reply ? reply->status : 0;
  }

 private:
  static shell::MethodTable Bound(Gate& gate) {
    shell::MethodTable methods;
    methods.Bind("App.Hold", gate, &Gate::Hold);
    return methods;
  }

  Gate& gate_;
  NoWindow window_;
  shell::devserver::EventStream events_;
  shell::Dispatcher dispatcher_;
  shell::devserver::Server server_;
  int port_ = 0;
  std::thread listening_;
};

TEST(ConnectionLimits, ServesAtMost64ConnectionsAtOnceAndTheOthersAfterThem) {
  constexpr int kCallers = ConnectionThreads::kMostConnections + 6;
  Gate gate;
  WebModeServer server(gate);
  std::vector<int> statuses(kCallers);
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) callers.emplace_back([&, i] { statuses[i] = server.Call(); });

  EXPECT_TRUE(gate.WaitUntilInside(ConnectionThreads::kMostConnections, kLongestWait));
  // Give the remaining callers time to get in if the limit let them: none may.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(gate.Most(), ConnectionThreads::kMostConnections);
  gate.Open();
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), kCallers)
      << ::testing::PrintToString(statuses);
}

TEST(ConnectionLimits, AConnectionThatGetsNoThreadIsAnswered503AndFreesItsPlace) {
  Gate gate;
  gate.Open();
  const ThreadStarter noThreads = [](const std::function<void()>&) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  WebModeServer server(gate, {}, noThreads);
  // More calls than places: each one is answered, so none kept its place.
  for (int i = 0; i <= ConnectionThreads::kMostConnections; ++i) ASSERT_EQ(server.Call(), 503) << i;
  EXPECT_EQ(gate.Most(), 0);
}

// A client that sends one header line every 10 ms, until the server ends its connection or it
// has sent kMostSlowLines of them; true when the server ended it.
constexpr int kMostSlowLines = 3000;
bool SendsHeadersSlowlyUntilCut(RawConnection& connection) {
  for (int line = 0; line < kMostSlowLines; ++line) {
    if (connection.Ended() || !connection.Send("X-Slow: " + std::to_string(line) + "\r\n")) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(ConnectionLimits, SlowHeadsAreCutAtTheirDeadlineWhileThePageIsServed) {
  Gate gate;
  ServerLimits limits;
  limits.head.deadline = 200ms;
  WebModeServer server(gate, limits);
  std::atomic<int> inside{0};
  std::atomic<int> cut{0};
  std::vector<std::thread> slowClients;
  for (int i = 0; i < ConnectionThreads::kMostConnections; ++i) {
    slowClients.emplace_back([&] {
      RawConnection connection(server.Port());
      connection.Send("GET / HTTP/1.1\r\nHost: " + server.Host() + "\r\n");
      ++inside;
      if (SendsHeadersSlowlyUntilCut(connection)) ++cut;
      EXPECT_THAT(connection.Received(), StartsWith("HTTP/1.1 408"));
    });
  }
  while (inside < ConnectionThreads::kMostConnections) std::this_thread::yield();

  // Asked while every place is held by a slow client that goes on.
  httplib::Client client("127.0.0.1", server.Port());
  client.set_read_timeout(kLongestWait);
  const httplib::Result page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  for (std::thread& slow : slowClients) slow.join();
  EXPECT_EQ(cut, ConnectionThreads::kMostConnections);
}

TEST(ConnectionLimits, HeadsBeyondTheLimitsAreRefused) {
  Gate gate;
  WebModeServer server(gate);
  const auto lines = [](int count, std::size_t size) {
    std::string headers;
    for (int i = 0; i < count; ++i)
      headers += "X-Line-" + std::to_string(i) + ": " + std::string(size, 'a') + "\r\n";
    return headers;
  };
  const ServerLimits limits;
  struct Case {
    std::string name;
    std::string headers;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"within the limits", lines(90, 100), "HTTP/1.1 200"},
      {"too many lines", lines(static_cast<int>(limits.head.mostLines), 1), "HTTP/1.1 431"},
      {"a great many lines", lines(20000, 1), "HTTP/1.1 431"},
      {"too many bytes", lines(3, 6000), "HTTP/1.1 431"},
      {"200 header lines", lines(200, 1), "HTTP/1.1 431"},
      {"one line of 20 KB", lines(1, 20 * 1024), "HTTP/1.1 431"},
  };
  for (const Case& c : cases) {
    RawConnection connection(server.Port());
    connection.Send("GET / HTTP/1.1\r\nHost: " + server.Host() + "\r\nConnection: close\r\n" + c.headers +
                    "\r\n");
    connection.WaitUntilEnded();
    EXPECT_THAT(connection.Received(), StartsWith(c.answer)) << c.name;
  }
}

TEST(ConnectionLimits, AStopEndsEveryConnectionWhateverItsClientDoes) {
  Gate gate;
  ServerLimits limits;
  limits.head.deadline = 1h;
  limits.stopWithin = 100ms;
  WebModeServer server(gate, limits);

  RawConnection slowHead(server.Port());
  slowHead.Send("GET / HTTP/1.1\r\nHost: " + server.Host() + "\r\n");
  // The body of a call, sent once the server has read its head and asked for it.
  RawConnection slowBody(server.Port());
  slowBody.Send(
      "POST /bridge/call HTTP/1.1\r\nHost: " + server.Host() + "\r\nX-Bridge-Token: " + kServerToken +
      "\r\nContent-Type: application/json\r\nContent-Length: 100000\r\nExpect: 100-continue\r\n\r\n");
  ASSERT_TRUE(slowBody.WaitFor("HTTP/1.1 100 Continue"));

  std::atomic<bool> headCut{false};
  std::atomic<bool> bodyCut{false};
  std::thread head([&] { headCut = SendsHeadersSlowlyUntilCut(slowHead); });
  std::thread body([&] {
    for (int byte = 0; byte < kMostSlowLines && !bodyCut; ++byte) {
      bodyCut = slowBody.Ended() || !slowBody.Send(" ");
      std::this_thread::sleep_for(10ms);
    }
  });
  server.Stop();
  head.join();
  body.join();
  EXPECT_TRUE(headCut);
  EXPECT_TRUE(bodyCut);
}

// The events request of a page; true when the stream was opened (its headers came with status 200).
bool OpenStream(RawConnection& connection, const std::string& host) {
  connection.Send("GET /bridge/events HTTP/1.1\r\nHost: " + host + "\r\nX-Bridge-Token: " + kServerToken +
                  "\r\n\r\n");
  return connection.WaitFor("\r\n\r\n") && connection.Received().starts_with("HTTP/1.1 200");
}

TEST(ConnectionLimits, ProgressStreamsHavePlacesOfTheirOwn) {
  Gate gate;
  gate.Open();
  WebModeServer server(gate);
  std::vector<std::unique_ptr<RawConnection>> streams;
  for (int i = 0; i < ConnectionThreads::kMostStreams; ++i) {
    streams.push_back(std::make_unique<RawConnection>(server.Port()));
    ASSERT_TRUE(OpenStream(*streams.back(), server.Host())) << i << ": " << streams.back()->Received();
  }
  EXPECT_EQ(server.Call(), 200);

  RawConnection oneMore(server.Port());
  EXPECT_FALSE(OpenStream(oneMore, server.Host()));
  EXPECT_THAT(oneMore.Received(), StartsWith("HTTP/1.1 503"));
}

TEST(ConnectionLimits, ADroppedStreamGivesItsPlaceBackWithoutAWrite) {
  Gate gate;
  ServerLimits limits;
  limits.streams.check = 20ms;
  limits.streams.keepAlive = 1h;  // no keep-alive write finds the dropped stream for it
  WebModeServer server(gate, limits);
  std::vector<std::unique_ptr<RawConnection>> streams;
  for (int i = 0; i < ConnectionThreads::kMostStreams; ++i) {
    streams.push_back(std::make_unique<RawConnection>(server.Port()));
    ASSERT_TRUE(OpenStream(*streams.back(), server.Host())) << i;
  }
  streams.pop_back();

  bool opened = false;
  for (int attempt = 0; attempt < kMostSlowLines && !opened; ++attempt) {
    RawConnection another(server.Port());
    opened = OpenStream(another, server.Host());
    if (!opened) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(opened);
  // Found without writing to it: no stream has been sent anything yet.
  for (const std::unique_ptr<RawConnection>& stream : streams) {
    EXPECT_FALSE(stream->Ended());
    EXPECT_THAT(stream->Received(), Not(HasSubstr("keep-alive")));
  }
}

// The hold call as it comes over the wire, with a line of credentials ("X-Bridge-Token: ...").
std::string CallRequest(const std::string& host, const std::string& credentials) {
  return "POST /bridge/call HTTP/1.1\r\nHost: " + host + "\r\n" + credentials +
         "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
         std::to_string(std::string_view(kHoldCall).size()) + "\r\n\r\n" + kHoldCall;
}

// "name=value" of a new session's cookie.
std::string SessionCookie(SessionGate& sessions) {
  const std::optional<std::string> setCookie = sessions.Redeem(sessions.NewTicket().value);
  return setCookie ? setCookie->substr(0, setCookie->find(';')) : "";
}

TEST(ConnectionLimits, OnlyTheUsersOwnProcessesAreServedWhateverTheyCarry) {
  if (const std::string why = WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
  Gate gate;
  gate.Open();
  SessionGate sessions;
  struct Setup {
    std::string name;
    SessionGate* sessions;
    std::string credentials;
  };
  const std::vector<Setup> setups = {
      {"the web mode's token", nullptr, std::string("X-Bridge-Token: ") + kServerToken},
      {"the window's session", &sessions, "Cookie: " + SessionCookie(sessions)},
  };
  for (const Setup& setup : setups) {
    WebModeServer server(gate, {}, {}, setup.sessions);
    const std::string call = CallRequest(server.Host(), setup.credentials);
    EXPECT_THAT(AnswerToChild(server.Port(), call), Optional(StartsWith("HTTP/1.1 200"))) << setup.name;
    // Closed before a byte was read: no answer at all, and the call never ran.
    EXPECT_THAT(AnswerToChild(server.Port(), call, kNobody), Optional(std::string())) << setup.name;
  }
  EXPECT_EQ(gate.Entered(), 2);
}

TEST(ConnectionLimits, ABodyWhereNoneIsTakenIsAnsweredUnreadAndEndsItsConnection) {
  Gate gate;
  gate.Open();
  ServerLimits limits;
  limits.head.deadline = 200ms;  // how long an answered connection lingers for the client's close
  WebModeServer server(gate, limits);
  struct Case {
    std::string head;
    std::string answer;
    std::string allowed;
  };
  const std::vector<Case> cases = {
      {"POST /x HTTP/1.1\r\nContent-Length: 1000000\r\n", "HTTP/1.1 404", ""},
      {"POST /assets/none.js HTTP/1.1\r\nTransfer-Encoding: chunked\r\n", "HTTP/1.1 404", ""},
      {"DELETE /x HTTP/1.1\r\n", "HTTP/1.1 404", ""},  // a body until the client closes
      {"POST / HTTP/1.1\r\nContent-Length: 1000000\r\n", "HTTP/1.1 405", "GET"},
      {"GET / HTTP/1.1\r\nContent-Length: 10\r\n", "HTTP/1.1 405", "GET"},
      {"POST /bridge/events HTTP/1.1\r\nContent-Length: 1000000\r\n", "HTTP/1.1 405", "GET"},
      {std::string("PUT /bridge/call HTTP/1.1\r\nContent-Length: 1000000\r\nX-Bridge-Token: ") +
           kServerToken + "\r\n",
       "HTTP/1.1 405", "POST"},
      {"POST /bridge/call HTTP/1.1\r\nContent-Length: 1000000\r\n", "HTTP/1.1 403", ""},
  };
  for (const Case& c : cases) {
    RawConnection connection(server.Port());
    connection.Send(c.head + "Host: " + server.Host() + "\r\n\r\n");
    connection.WaitUntilEnded();
    EXPECT_THAT(connection.Received(), StartsWith(c.answer)) << c.head;
    EXPECT_THAT(connection.Received(), HasSubstr("Connection: close")) << c.head;
    if (!c.allowed.empty()) {
      EXPECT_THAT(connection.Received(), HasSubstr("Allow: " + c.allowed)) << c.head;
    }
  }
  EXPECT_EQ(gate.Entered(), 0);
}

// A client that sends one byte of a body every 10 ms, until the server ends its connection or it has
// sent kMostSlowLines of them; true when the server ended it.
bool SendsBodySlowlyUntilCut(RawConnection& connection) {
  for (int byte = 0; byte < kMostSlowLines; ++byte) {
    if (connection.Ended() || !connection.Send("x")) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The body deadline is the test's, and the margin over it the one the test presets give shutdowns.
TEST(ConnectionLimits, SlowBodiesOnAnyPathKeepACallWaitingNoLongerThanTheBodyDeadline) {
  const std::chrono::milliseconds margin = StopBound::FromEnvironment().margin;
  Gate gate;
  gate.Open();
  ServerLimits limits;
  limits.bodyWithin = 1s;
  limits.head.deadline = limits.bodyWithin;
  WebModeServer server(gate, limits);
  const std::string token = std::string("X-Bridge-Token: ") + kServerToken + "\r\n";
  const std::vector<std::string> heads = {
      "POST /x HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n",
      "GET / HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n",
      "POST /bridge/call HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n",
      "POST /bridge/call HTTP/1.1\r\n" + token + "Content-Length: 1000000\r\n\r\n",
      "POST /bridge/call HTTP/1.1\r\n" + token + "Transfer-Encoding: chunked\r\n\r\nF4240\r\n",
  };
  std::atomic<int> inside{0};
  std::atomic<int> cut{0};
  std::vector<std::thread> slowClients;
  for (int i = 0; i < ConnectionThreads::kMostConnections; ++i) {
    slowClients.emplace_back([&, i] {
      RawConnection connection(server.Port());
      std::string request = heads[i % heads.size()];
      request.insert(request.find("\r\n") + 2, "Host: " + server.Host() + "\r\n");
      connection.Send(request);
      ++inside;
      if (SendsBodySlowlyUntilCut(connection)) ++cut;
    });
  }
  while (inside < ConnectionThreads::kMostConnections) std::this_thread::yield();

  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(server.Call(), 200);
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  RecordProperty("call_waited_ms", static_cast<int>(waited.count()));
  EXPECT_LE(waited, limits.bodyWithin + margin);
  for (std::thread& slow : slowClients) slow.join();
  EXPECT_EQ(cut, ConnectionThreads::kMostConnections);
}

}  // namespace
}  // namespace mireloui::testing
