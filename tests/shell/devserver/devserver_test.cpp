/*
 * Runs the real mireloui-devserver as a child process and checks it from outside: over HTTP, by
 * signals, by its exit status and by the lines it writes to its error stream. Most tests go
 * through Start, which launches the server, reads the port from its banner and points an HTTP
 * client at it; Post and Call then send bridge calls through that client. Tests about the banner,
 * the token's source or a bad command line build their own DevServerProcess instead. Simulated
 * routers stand in where a call needs a router that refuses the login or stays silent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "mirelo/platform/files.h"
#include "tests/shell/devserver/client_as_user.h"
#include "tests/shell/devserver/devserver_process.h"
#include "tests/shell/devserver/raw_connection.h"
#include "tests/shell/devserver/silent_route_job.h"
#include "tests/shell/devserver/stop_bound.h"
#include "tests/support/router_fixture.h"
#include "tests/support/scoped_home.h"
#include "tests/support/temp_directory.h"

namespace mireloui::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

constexpr const char* kToken = "test-token";

class DevServerTest : public ::testing::Test {
 protected:
  // Starts the web mode on a free port with the test token and a home of its own.
  void Start(std::vector<std::string> arguments = {}) {
    // Port 0 lets the system choose a free port, so the real one is known only from the banner.
    // These arguments come after the test's own.
    arguments.insert(arguments.end(), {"--listen", "127.0.0.1:0", "--token", kToken});
    // A second Start in the same test destroys the earlier process first, which kills it if it
    // still runs.
    server_.emplace(arguments, std::vector<std::string>{"HOME=" + home_.Path()});
    // A failed assertion here leaves only Start, not the test that called it, and client_ is then
    // not renewed.
    ASSERT_TRUE(server_->ReadBanner()) << server_->banner;
    client_.emplace("127.0.0.1", server_->port);
  }

  std::string Host() const { return "127.0.0.1:" + std::to_string(server_->port); }

  // Passing headers replaces the default ones entirely, so a test that sets Host or Origin has to
  // add the token again.
  httplib::Result Post(const std::string& body, httplib::Headers headers = {{"X-Bridge-Token", kToken}}) {
    return client_->Post("/bridge/call", headers, body, "application/json");
  }

  // The reply to a call that the server accepted.
  json Call(const std::string& name, const json& args) {
    // The body has the form {"name": "App.X", "args": [...]}. An error raised by the called method
    // also comes with status 200, as an "error" member, so callers compare the whole reply.
    const httplib::Result reply = Post(json{{"name", name}, {"args", args}}.dump());
    if (!reply || reply->status != 200) {
      ADD_FAILURE() << name << " was not accepted";
      return nullptr;
    }
    return json::parse(reply->body);
  }

  // Declared first and so destroyed last: the server that uses this directory as its home is
  // killed before the directory object goes.
  mirelo::testing::TempDirectory home_;
  std::optional<DevServerProcess> server_;
  std::optional<httplib::Client> client_;
};

// Without --token the server makes its own: 64 hexadecimal digits, different for each of the two
// processes started here. The second one also shows that the banner repeats the host as it was
// given, not as a resolved address.
TEST_F(DevServerTest, PrintsTheBannerWithARandomTokenByDefault) {
  DevServerProcess server({"--listen", "127.0.0.1:0"});
  ASSERT_TRUE(server.ReadBanner()) << server.banner;
  EXPECT_THAT(
      server.banner,
      MatchesRegex("mireloui-devserver: serving on http://127\\.0\\.0\\.1:[0-9]+/#token=[0-9a-f]{64}"));
  EXPECT_GT(server.port, 0);

  DevServerProcess other({"--listen", "localhost:0"});
  ASSERT_TRUE(other.ReadBanner()) << other.banner;
  EXPECT_THAT(other.banner, HasSubstr("http://localhost:"));
  EXPECT_NE(other.token, server.token);
}

TEST_F(DevServerTest, ServesTheEmbeddedPage) {
  Start();
  const httplib::Result index = client_->Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_THAT(index->get_header_value("Content-Security-Policy"), HasSubstr("default-src 'self'"));

  std::smatch script;
  // The script's path is taken from the page, so the test need not know its file name. The raw
  // string needs the delimiter "re" because the pattern itself contains )" and would end a plain
  // one.
  ASSERT_TRUE(std::regex_search(index->body, script, std::regex(R"re(src="\.?/?(assets/[^"]+\.js)")re")));
  const httplib::Result code = client_->Get("/" + script[1].str());
  ASSERT_TRUE(code);
  EXPECT_EQ(code->status, 200);
  EXPECT_EQ(code->get_header_value("Content-Type"), "text/javascript; charset=utf-8");

  EXPECT_EQ(client_->Get("/assets/none.js")->status, 404);
  // A path that climbs out of the page's root gets the same 404 as an asset that does not exist.
  EXPECT_EQ(client_->Get("/../CMakeLists.txt")->status, 404);
}

TEST_F(DevServerTest, AnswersOnlyRequestsForItsOwnHost) {
  Start();
  const std::string port = std::to_string(server_->port);
  const std::vector<std::pair<std::string, int>> cases = {
      {"127.0.0.1:" + port, 200},
      {"localhost:" + port, 200},
      {"LocalHost:" + port, 200},
      {"rebind.example:" + port, 403},
      {"127.0.0.1", 403},
      {"127.0.0.1:1", 403},
      {"127.0.0.2:" + port, 403},
      {"evil.example:" + port, 403},
      {"127.1:" + port, 403},
      {"127.0.0.1:" + port + ".", 403},
      {"localhost.:" + port, 403},
      {"localhost", 403},
      {"", 403},
  };
  for (const auto& [host, status] : cases) {
    const httplib::Result page = client_->Get("/", {{"Host", host}});
    ASSERT_TRUE(page) << host;
    EXPECT_EQ(page->status, status) << host;
    // The call is valid and carries the right token, so the host alone decides between 200 and
    // 403.
    const httplib::Result call = Post(R"({"name": "App.GetRouterWebURL", "args": ["a", "b"]})",
                                      {{"Host", host}, {"X-Bridge-Token", kToken}});
    EXPECT_EQ(call->status, status) << host;
  }
}

TEST_F(DevServerTest, GuardsTheBridge) {
  Start();
  // Quitting is used as the call because its effect would show: if one of the refused requests
  // were carried out, the server would end and the last call of this test would fail.
  const std::string quit = R"({"name": "runtime.Quit", "args": []})";
  struct Case {
    std::string body;
    httplib::Headers headers;
    int status;
  };
  // The status tells which check refused the call: 403 for a token or an origin, 400 for a body
  // that is not an object with a string name and an args member, 404 for a name that cannot be
  // called. The token has to match in full, including letter case and length, and an https origin
  // is foreign to a server that speaks http.
  const std::vector<Case> cases = {
      {quit, {}, 403},
      {quit, {{"X-Bridge-Token", "test-tokeN"}}, 403},
      {quit, {{"X-Bridge-Token", "test-token-and-more"}}, 403},
      {quit, {{"X-Bridge-Token", kToken}, {"Origin", "http://evil.example"}}, 403},
      {quit, {{"X-Bridge-Token", kToken}, {"Origin", "null"}}, 403},
      {quit, {{"X-Bridge-Token", kToken}, {"Origin", "https://" + Host()}}, 403},
      {"not json", {{"X-Bridge-Token", kToken}}, 400},
      {R"({"name": "runtime.Quit"})", {{"X-Bridge-Token", kToken}}, 400},
      {R"({"name": 7, "args": []})", {{"X-Bridge-Token", kToken}}, 400},
      {R"(["runtime.Quit", []])", {{"X-Bridge-Token", kToken}}, 400},
      {R"({"name": "App.Quit", "args": []})", {{"X-Bridge-Token", kToken}}, 404},
      {R"({"name": "App.startup", "args": [null]})", {{"X-Bridge-Token", kToken}}, 404},
  };
  for (const Case& c : cases) {
    const httplib::Result reply = Post(c.body, c.headers);
    ASSERT_TRUE(reply) << c.body;
    EXPECT_EQ(reply->status, c.status) << c.body;
  }
  // Nothing above was called: the server still runs, and a call from its own page goes through.
  const httplib::Result own = Post(R"({"name": "App.GetRouterWebURL", "args": ["http://r", ""]})",
                                   {{"X-Bridge-Token", kToken}, {"Origin", "http://" + Host()}});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->body, R"({"result":"http://r"})");
}

TEST_F(DevServerTest, AnotherUsersProgramIsRefusedEvenWithTheToken) {
  if (const std::string why = WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
  Start();
  const std::string body = R"({"name": "App.GetRouterWebURL", "args": ["http://r", ""]})";
  // The request is written out by hand because the same bytes are sent twice, once as another user
  // and once as the test's own; only the user differs between the two answers.
  const std::string call = "POST /bridge/call HTTP/1.1\r\nHost: " + Host() + "\r\nX-Bridge-Token: " + kToken +
                           "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n" + body;
  // An empty string inside the optional means that the other user got no bytes back at all, not
  // even an error status.
  EXPECT_THAT(AnswerToChild(server_->port, call, kNobody), ::testing::Optional(std::string()));
  EXPECT_EQ(
      server_->ReadErrorLine(),
      "mireloui-devserver: refused a connection from user 65534: only this user's own programs are served");
  EXPECT_THAT(AnswerToChild(server_->port, call), ::testing::Optional(HasSubstr(R"({"result":"http://r"})")));
}

TEST_F(DevServerTest, RepliesWithTheResultOrTheErrorText) {
  Start();
  EXPECT_EQ(Call("App.GetRouterWebURL", {"http://r/", "staticRoutes"}),
            json({{"result", "http://r//staticRoutes"}}));
  EXPECT_EQ(Call("App.ValidateRouterConfig", {{{"url", "u"}, {"login", "l"}, {"password", "p"}}}),
            json({{"result", nullptr}}));
  // All three missing fields are reported in one text, joined with "; ": login, password and
  // router URL were not entered. json::array is spelled out because compilers differ on whether
  // braces around a single json value wrap it or copy it.
  EXPECT_EQ(
      Call("App.ValidateRouterConfig", json::array({json::object()})),
      json({{"error", "логин от роутера не введен; пароль от роутера не введен; URL роутера не введен"}}));
  // Arguments are checked before the method runs: a wrong type names the argument, counted from 1,
  // and a wrong number of arguments gives both counts.
  EXPECT_EQ(
      Call("App.DeleteRoutes", {1}),
      json({{"error", "App.DeleteRoutes: argument 1 does not decode: type must be string, but is number"}}));
  EXPECT_EQ(Call("App.ShowWgInterfaces", {1, 2}),
            json({{"error", "App.ShowWgInterfaces expects 0 arguments, but the call passed 2"}}));

  mirelo::testing::ScopedHome home;
  router_sim::RouterSim sim({.login = "admin", .password = "right"});
  ASSERT_GT(sim.Start(), 0);
  const json signIn =
      Call("App.TestRouterConnection", {{{"url", sim.BaseUrl()}, {"login", "admin"}, {"password", "wrong"}}});
  EXPECT_THAT(signIn.value("error", ""),
              ::testing::StartsWith("ошибка авторизации: can't authorize in keenetic"));
}

TEST_F(DevServerTest, ReportsOpenedAddressesInsteadOfOpeningThem) {
  Start();
  EXPECT_EQ(Call("runtime.BrowserOpenURL", {"https://example.org/help"}), json({{"result", nullptr}}));
  EXPECT_EQ(server_->ReadErrorLine(), "mireloui-devserver: open-url https://example.org/help");
  EXPECT_EQ(
      Call("runtime.BrowserOpenURL", {"file:///etc/passwd"}),
      json({{"error", "refusing to open \"file:///etc/passwd\": only http and https addresses are opened"}}));
}

TEST_F(DevServerTest, TakesDialogAnswersFromTheFileLineByLine) {
  // Each dialog takes one line and removes it from the file. The empty second line answers like a
  // cancelled dialog, so after two dialogs only the third line is left; its "\r" is dropped from
  // the result, and a used-up file cancels as well.
  const std::string answers = home_.WriteFile("answers.txt", "/data/first.conf\n\n/data/routes.bat\r\n");
  Start({"--dialog-answers", answers});

  EXPECT_EQ(Call("App.OpenFileDialog", json::array()), json({{"result", "/data/first.conf"}}));
  EXPECT_EQ(Call("App.OpenBatFileDialog", json::array()), json({{"result", ""}}));
  EXPECT_EQ(mirelo::platform::ReadWholeFile(answers).value, "/data/routes.bat\r\n");
  EXPECT_EQ(Call("App.OpenBatFileDialog", json::array()), json({{"result", "/data/routes.bat"}}));
  EXPECT_EQ(Call("App.OpenFileDialog", json::array()), json({{"result", ""}}));
}

TEST_F(DevServerTest, CancelsDialogsWithoutAnswers) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{},
        std::vector<std::string>{"--dialog-answers", home_.Path() + "/missing.txt"}}) {
    Start(arguments);
    EXPECT_EQ(Call("App.OpenFileDialog", json::array()), json({{"result", ""}}));
  }
}

// The page's events request with the token; its status.
int EventsStatus(int port, const std::string& token) {
  httplib::Client client("127.0.0.1", port);
  int status = 0;
  // Returning false from the response handler ends the request once the headers are in, so the
  // call does not wait on the event stream. The status is kept by the handler because a request
  // cancelled this way yields no response; it stays 0 when no response came.
  client.Get(
      "/bridge/events", {{"X-Bridge-Token", token}},
      [&](const httplib::Response& response) {
        status = response.status;
        return false;
      },
      [](const char*, std::size_t) { return false; });
  return status;
}

// A token the user gave is not printed again: the banner may end up in a journal.
TEST_F(DevServerTest, TakesTheTokenFromTheEnvironmentUnlessGivenOnTheCommandLine) {
  DevServerProcess fromEnvironment({"--listen", "127.0.0.1:0"}, {"MIRELOUI_DEVSERVER_TOKEN=from-env"});
  ASSERT_TRUE(fromEnvironment.ReadBanner()) << fromEnvironment.banner;
  EXPECT_EQ(fromEnvironment.token, "");
  EXPECT_THAT(fromEnvironment.banner, Not(HasSubstr("from-env")));
  EXPECT_EQ(EventsStatus(fromEnvironment.port, "from-env"), 200);

  // The command line wins over the environment, and the token that lost is refused with 403 rather
  // than accepted as a second one.
  DevServerProcess fromArguments({"--listen", "127.0.0.1:0", "--token", "from-args"},
                                 {"MIRELOUI_DEVSERVER_TOKEN=from-env"});
  ASSERT_TRUE(fromArguments.ReadBanner()) << fromArguments.banner;
  EXPECT_THAT(fromArguments.banner, Not(HasSubstr("from-args")));
  EXPECT_EQ(EventsStatus(fromArguments.port, "from-args"), 200);
  EXPECT_EQ(EventsStatus(fromArguments.port, "from-env"), 403);

  DevServerProcess bad({"--listen", "127.0.0.1:0"}, {"MIRELOUI_DEVSERVER_TOKEN=two words"});
  // The process can be awaited before its message is read, since the pipe keeps the text after the
  // writer has ended.
  EXPECT_EQ(bad.Wait(), 2);
  EXPECT_THAT(bad.ReadErrorLine(), HasSubstr("MIRELOUI_DEVSERVER_TOKEN: the token must be"));
}

// What the server answers to raw request headers, sent without the body they announce.
std::string AnswerToHeaders(int port, const std::string& headers) {
  RawConnection connection(port);
  connection.Send(headers);
  // The first line break ends the status line, which is all that the callers compare.
  connection.WaitFor("\r\n");
  return connection.Received();
}

TEST_F(DevServerTest, JudgesACallByItsHeadersBeforeReadingItsBody) {
  Start();
  // The 100,000,000 announced bytes are never sent, so an answer can come only from the headers. A
  // wrong token gives 403 rather than 413, which shows that it is judged before the size.
  const std::string announcing = "POST /bridge/call HTTP/1.1\r\nHost: " + Host() +
                                 "\r\nContent-Type: application/json\r\nContent-Length: 100000000\r\n";
  EXPECT_THAT(AnswerToHeaders(server_->port, announcing + "X-Bridge-Token: wrong\r\n\r\n"),
              ::testing::StartsWith("HTTP/1.1 403"));
  EXPECT_THAT(AnswerToHeaders(server_->port, announcing + "X-Bridge-Token: " + kToken + "\r\n\r\n"),
              ::testing::StartsWith("HTTP/1.1 413"));
  // This body of 2^20 + 1 = 1,048,577 spaces is refused for its size with 413, not with the 400
  // that text other than JSON gets.
  const httplib::Result justOver = Post(std::string((1 << 20) + 1, ' '));
  ASSERT_TRUE(justOver);
  EXPECT_EQ(justOver->status, 413);
}

TEST_F(DevServerTest, StopsOnSignalsAndOnQuit) {
  for (const int signal : {SIGTERM, SIGINT}) {
    Start();
    server_->Signal(signal);
    // Zero means that the server handled the signal and exited by itself; a process ended by the
    // signal would give 143 for SIGTERM or 130 for SIGINT.
    EXPECT_EQ(server_->Wait(), 0) << signal;
    EXPECT_EQ(server_->Output(), "");
  }
  Start();
  EXPECT_EQ(Call("runtime.Quit", json::array()), json({{"result", nullptr}}));
  EXPECT_EQ(server_->Wait(), 0);
}

// Without the stop, a router that never answers would hold the call (and the exit) for minutes.
TEST_F(DevServerTest, ASignalStopsTheRunningCallWhichStillGetsItsAnswer) {
  Start();
  router_sim::RouterSim sim({.login = "admin", .password = "right"});
  ASSERT_GT(sim.Start(), 0);
  router_sim::Fault silent{.path_prefix = "/auth", .count = -1};
  silent.never_answer = true;
  sim.AddFault(silent);
  // Call blocks until the server answers, so it runs on its own thread while the test sends the
  // signal. The signal waits until the simulated router has seen a request; sent earlier, it could
  // stop the server before there was a call to interrupt.
  std::thread signIn([&] {
    const json reply = Call("App.TestRouterConnection",
                            {{{"url", sim.BaseUrl()}, {"login", "admin"}, {"password", "right"}}});
    EXPECT_THAT(reply.value("error", ""), HasSubstr("the operation was stopped"));
  });
  while (sim.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  server_->Signal(SIGTERM);
  EXPECT_EQ(server_->Wait(), 0);
  // The thread uses client_ and sim by reference, so it must be finished before the test returns.
  signIn.join();
}

// A route batch whose reply stopped after its headers: the stop lets the chunk in flight run, but the
// program cuts it when the stop bound is up and has ended by then (give or take the margin, counted
// from the signal), long before the 30 s that the reply's silence alone would take to end it.
TEST_F(DevServerTest, ASignalCutsABatchReplyGoneSilentAndEndsWithinTheStopBound) {
  const StopBound bound = StopBound::FromEnvironment();
  Start({"--stop-within", std::to_string(bound.withinSeconds)});
  const SilentRouteJob job([this](const std::string& body) { return Post(body); }, home_);
  // The signal must meet a job in progress; otherwise the server could end quickly without having
  // had anything to cut.
  ASSERT_TRUE(job.Running());
  const DevServerProcess::TimedEnd end = server_->SignalAndTimeTheEnd(SIGTERM, bound.Limit());
  RecordProperty("ended_ms_after_signal", static_cast<int>(end.took.count()));
  // An empty status, meaning that the server had to be killed at the limit, differs from 0 and
  // fails here just as a nonzero exit does.
  EXPECT_EQ(end.status, 0) << "running " << end.took.count() << " ms after SIGTERM with --stop-within "
                           << bound.withinSeconds;
}

TEST_F(DevServerTest, RefusesABadCommandLine) {
  // The listen cases cover addresses other than loopback, a port above 65535, a missing port, an
  // unclosed bracket and a missing value. Others give an empty token or one with a space, a stop
  // bound that is zero or not whole, an unknown option and a stray word.
  const std::vector<std::vector<std::string>> cases = {
      {"--listen", "0.0.0.0:8080"},
      {"--listen", "192.168.1.1:80"},
      {"--listen", "127.0.0.1:65536"},
      {"--listen", "localhost"},
      {"--listen=[::1:80"},
      {"--listen"},
      {"--token", ""},
      {"--token", "two words"},
      {"--stop-within", "0"},
      {"--stop-within", "2.5"},
      {"--verbose"},
      {"extra"},
  };
  for (const auto& arguments : cases) {
    DevServerProcess server(arguments);
    EXPECT_EQ(server.Wait(), 2) << arguments.front();
    // Two lines are expected in this order, first the reason and then the usage, so the two reads
    // cannot be swapped.
    EXPECT_THAT(server.ReadErrorLine(), ::testing::StartsWith("mireloui-devserver: ")) << arguments.front();
    EXPECT_THAT(server.ReadErrorLine(), ::testing::StartsWith("usage: mireloui-devserver"))
        << arguments.front();
  }
}

}  // namespace
}  // namespace mireloui::testing
