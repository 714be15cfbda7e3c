// mireloui --browser-window with the stand-in browser in place of Chromium.
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "mirelo/platform/files.h"
#include "tests/shell/browserwindow/stand_in_page.h"
#include "tests/shell/devserver/devserver_process.h"
#include "tests/shell/devserver/silent_route_job.h"
#include "tests/shell/devserver/stop_bound.h"
#include "tests/support/temp_directory.h"

namespace mireloui::testing {
namespace {

using nlohmann::json;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

// Splits at any run of whitespace, so a record line "start 41 --a --b" gives the PID at index 1
// and the arguments from index 2.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

class BrowserWindowTest : public ::testing::Test {
 protected:
  // The program with the stand-in browser, and any other variables of the environment given.
  DevServerProcess& Start(const std::vector<std::string>& moreEnvironment = {}) {
    const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    std::vector<std::string> environment{
        "HOME=" + folder_.Path(), "XDG_CACHE_HOME=" + folder_.Path() + "/cache",
        "MIRELOUI_BROWSER=" + bin + "/stand-in-browser", "STAND_IN_RECORD=" + Record()};
    environment.insert(environment.end(), moreEnvironment.begin(), moreEnvironment.end());
    programs_.emplace_back(std::make_unique<DevServerProcess>(std::vector<std::string>{"--browser-window"},
                                                              environment, "mireloui"));
    return *programs_.back();
  }

  std::string Record() const { return folder_.Path() + "/record"; }
  std::string Profile() const { return folder_.Path() + "/cache/mireloui/browser-profile"; }

  // The record's lines once it holds `count` lines starting with `word`; a failure naming the record
  // when every stand-in it names has ended without writing them.
  std::vector<std::string> RecordOnce(const std::string& word, std::size_t count = 1) const {
    for (bool lastLook = false;; lastLook = !AnyStandInRuns()) {
      const std::vector<std::string> lines = RecordLines();
      const auto found = std::count_if(lines.begin(), lines.end(), [&word](const std::string& line) {
        return line == word || line.starts_with(word + " ");
      });
      if (static_cast<std::size_t>(found) >= count) return lines;
      if (lastLook) {
        ADD_FAILURE() << "the stand-in browsers ended without writing \"" << word << "\"; the record:\n"
                      << ::testing::PrintToString(lines);
        return lines;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::vector<std::string> RecordLines() const {
    const mirelo::Result<std::string> text = mirelo::platform::ReadWholeFile(Record());
    std::vector<std::string> lines;
    std::istringstream stream(text.error ? "" : text.value);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
  }

  // A process that is gone, or has ended and waits for its parent to take its status, runs no more.
  static bool Runs(const std::string& pid) {
    const mirelo::Result<std::string> stat = mirelo::platform::ReadWholeFile("/proc/" + pid + "/stat");
    if (stat.error) return false;
    const std::size_t afterName = stat.value.rfind(") ");
    return afterName != std::string::npos && stat.value.compare(afterName + 2, 1, "Z") != 0;
  }

  // Whether a stand-in the record names as started still runs (or none has started yet).
  bool AnyStandInRuns() const {
    bool started = false;
    for (const std::string& line : RecordLines()) {
      if (!line.starts_with("start ")) continue;
      started = true;
      if (Runs(Words(line)[1])) return true;
    }
    return !started;
  }

  // The line of the record that starts with `word`; the last one when there are several.
  static std::string Line(const std::vector<std::string>& lines, const std::string& word) {
    // Stays empty when no line matches. Taking the last match matters after a second start, which
    // appends its own "start" line to the same record.
    std::string last;
    for (const std::string& line : lines) {
      if (line.starts_with(word + " ") || line == word) last = line;
    }
    return last;
  }

  mirelo::testing::TempDirectory folder_;
  std::vector<std::unique_ptr<DevServerProcess>> programs_;
};

// The page's address as the browser's start page sent it on: server and the one-time ticket's path.
struct Opened {
  std::string host;
  int port = 0;
  std::string ticketPath;
};

Opened AppAddress(const std::string& openedLine) {
  static const std::regex kApp(R"(opened http://(127\.0\.0\.1):(\d+)(/session/[0-9a-f]{64}))");
  std::smatch parts;
  if (!std::regex_match(openedLine, parts, kApp)) {
    ADD_FAILURE() << "no page address in: " << openedLine;
    return {};
  }
  return {parts[1], std::stoi(parts[2]), parts[3]};
}

// "name=value" of the session cookie that an exchange line of the record shows.
std::string SessionCookie(const std::string& exchangeLine) {
  const std::string setCookie = Words(exchangeLine)[2];
  return setCookie.substr(0, setCookie.find(';'));
}

httplib::Result Call(httplib::Client& client, const std::string& name, const httplib::Headers& headers) {
  return client.Post("/bridge/call", headers, json{{"name", name}, {"args", json::array()}}.dump(),
                     "application/json");
}

TEST_F(BrowserWindowTest, TheBrowserTradesItsOneTimeTicketForTheOnlyWayIn) {
  DevServerProcess& program = Start();
  const std::vector<std::string> lines = RecordOnce("page");
  const std::string start = Line(lines, "start");
  const std::string startPage = folder_.Path() + "/cache/mireloui/start-pages/1.html";
  EXPECT_THAT(Words(start), IsSupersetOf({"--app=file://" + startPage, "--user-data-dir=" + Profile(),
                                          std::string("--window-size=800,850"), std::string("--no-first-run"),
                                          std::string("--hide-crash-restore-bubble")}));
  EXPECT_FALSE(std::filesystem::exists(startPage)) << "gone once its ticket was taken";
  const Opened opened = AppAddress(Line(lines, "opened"));
  const std::string exchange = Line(lines, "exchange");
  EXPECT_THAT(exchange,
              MatchesRegex("exchange 303 mireloui_session_1=[0-9a-f]{64}; HttpOnly; SameSite=Strict; "
                           "Path=/"));
  EXPECT_EQ(Line(lines, "page"), "page 200");
  const std::string cookie = SessionCookie(exchange);

  httplib::Client client(opened.host, opened.port);
  const httplib::Result again = client.Get(opened.ticketPath);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403) << "a ticket works once";
  EXPECT_FALSE(again->has_header("Set-Cookie"));

  const std::string session = cookie.substr(cookie.find('=') + 1);
  const std::vector<std::pair<httplib::Headers, int>> calls = {
      {{}, 403},
      {{{"X-Bridge-Token", ""}}, 403},
      {{{"X-Bridge-Token", session}}, 403},
      {{{"Cookie", "mireloui_session_1=" + std::string(64, '0')}}, 403},
      {{{"Cookie", "other=1; " + cookie}}, 200},
  };
  for (const auto& [headers, status] : calls) {
    const httplib::Result reply = Call(client, "App.ShowWgInterfaces", headers);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, status) << reply->body;
  }
  const httplib::Result events = client.Get("/bridge/events");
  ASSERT_TRUE(events);
  EXPECT_EQ(events->status, 403);

  // The page's quit ends the browser, and with it the program.
  const httplib::Result quit = Call(client, "runtime.Quit", {{"Cookie", cookie}});
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->status, 200);
  EXPECT_EQ(program.Wait(), 0);
  EXPECT_THAT(RecordOnce("asked-to-end"), Contains("asked-to-end"));
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) ADD_FAILURE() << "cannot stat " << path;
  return info.st_mode;
}

// Asks the running window to show itself through its link, in a child that has become user `nobody`
// for good. The child's exit status: 0 when nothing answered, 1 when the window did, 2 when it could not
// become the other user, 3 when it could not connect.
int AskToShowAsAnotherUser(const std::string& socketPath) {
  constexpr uid_t kNobody = 65534;
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const int link = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(link, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
    // The window may close the connection before the ask is written: that too is no answer.
    constexpr std::string_view kAsk = "show\n";
    if (::send(link, kAsk.data(), kAsk.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kAsk.size())) ::_exit(0);
    char answer = 0;
    ::_exit(::read(link, &answer, 1) > 0 ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The window's own places are the user's alone: its folder and its browser's profile 0700, the link
// for later starts a socket srwx------ in it, and a later start of another user that reaches the
// socket all the same (its folders opened for the test) is answered with nothing.
TEST_F(BrowserWindowTest, TheWindowsOwnPlacesAreTheUsersAlone) {
  Start();
  RecordOnce("page");
  const std::string windowFolder = folder_.Path() + "/cache/mireloui";
  const std::string socketPath = windowFolder + "/window.sock";
  for (const std::string& folder : {windowFolder, Profile()}) {
    EXPECT_TRUE(S_ISDIR(ModeOf(folder))) << folder;
    EXPECT_EQ(ModeOf(folder) & 07777, 0700U) << folder;
  }
  EXPECT_TRUE(S_ISSOCK(ModeOf(socketPath)));
  EXPECT_EQ(ModeOf(socketPath) & 07777, 0700U);

  if (::geteuid() != 0) GTEST_SKIP() << "becoming another user takes root; run the tests as root, as CI does";
  const std::vector<std::string> opened = {folder_.Path(), folder_.Path() + "/cache", windowFolder};
  for (const std::string& folder : opened) ASSERT_EQ(::chmod(folder.c_str(), 0711), 0) << folder;
  ASSERT_EQ(::chmod(socketPath.c_str(), 0777), 0);
  const int asked = AskToShowAsAnotherUser(socketPath);
  for (const std::string& folder : opened) ::chmod(folder.c_str(), 0700);
  if (asked == 3) GTEST_SKIP() << "another user cannot pass the folders above " << folder_.Path();
  EXPECT_EQ(asked, 0) << "the link answers only the user's own starts";
}

// What another local user can read of a process: its command line (open to all), and its
// environment (open to its owner), with the words' ends as spaces; empty where it may not read.
std::string ProcessText(pid_t process) {
  std::string text;
  for (const char* part : {"cmdline", "environ"}) {
    const mirelo::Result<std::string> read =
        mirelo::platform::ReadWholeFile("/proc/" + std::to_string(process) + "/" + part);
    text += (read.error ? "" : read.value) + " ";
  }
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

// Another user who watches the process list, in a child that has become user `nobody` for good: reads
// the browser's command line and environment, any start page an --app= there names, and tries every
// 64-digit hexadecimal word in them as a ticket on the program's port. The child's exit status: 0 when
// nothing opened a session, 1 when something did, 2 when it could not become the other user.
int TryAsAnotherUser(pid_t browser, int port) {
  constexpr uid_t kNobody = 65534;
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
        ::setuid(0) == 0) {
      ::_exit(2);
    }
    std::string seen = ProcessText(browser);
    const std::string app = OptionValue(Words(seen), "--app=");
    if (app.starts_with("file://")) seen += " " + ForwardedAddress(app);
    static const std::regex kHex64("[0-9a-f]{64}");
    httplib::Client client("127.0.0.1", port);
    for (auto word = std::sregex_iterator(seen.begin(), seen.end(), kHex64); word != std::sregex_iterator();
         ++word) {
      const httplib::Result exchange = client.Get("/session/" + word->str());
      if (exchange && exchange->has_header("Set-Cookie")) ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The port of the window's server, from the program's line that names it.
int ServerPort(DevServerProcess& program) {
  static const std::regex kServing(R"(mireloui: the window is .* on http://127\.0\.0\.1:(\d+)/)");
  for (std::string line = program.ReadErrorLine(); !line.empty(); line = program.ReadErrorLine()) {
    std::smatch parts;
    if (std::regex_match(line, parts, kServing)) return std::stoi(parts[1]);
  }
  ADD_FAILURE() << "the program named no server";
  return 0;
}

// The browser is slow to load its page here, so a ticket on its command line would still be good.
TEST_F(BrowserWindowTest, AnotherUserWhoReadsTheBrowsersProcessFindsNoWayIn) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming another user takes root; run the tests as root, as CI does";
  const std::string release = folder_.Path() + "/release";
  DevServerProcess& program = Start({"STAND_IN_HOLD=" + release});
  const pid_t browser = std::stoi(Words(Line(RecordOnce("start"), "start"))[1]);
  EXPECT_EQ(TryAsAnotherUser(browser, ServerPort(program)), 0);

  ASSERT_FALSE(mirelo::platform::ReplacePrivateFile(release, ""));
  const std::vector<std::string> lines = RecordOnce("page");
  EXPECT_THAT(Line(lines, "exchange"), StartsWith("exchange 303 "));
  EXPECT_EQ(Line(lines, "page"), "page 200");
  const std::string ticket = AppAddress(Line(lines, "opened")).ticketPath.substr(std::strlen("/session/"));
  EXPECT_THAT(ProcessText(browser), Not(HasSubstr(ticket))) << "read as the browser's own user";
}

TEST_F(BrowserWindowTest, TheProgramEndsWhenItsBrowserEnds) {
  DevServerProcess& program = Start();
  const std::vector<std::string> lines = RecordOnce("page");
  // The record's "start" line carries the PID as its second word, which lets the test signal a
  // process it did not start itself.
  const pid_t browser = std::stoi(Words(Line(lines, "start"))[1]);
  ::kill(browser, SIGUSR1);
  EXPECT_EQ(program.Wait(), 0);
  EXPECT_EQ(RecordOnce("left").back(), "left");
}

TEST_F(BrowserWindowTest, TheBrowserEndsWithTheProgramEvenWhenItIsKilled) {
  DevServerProcess& program = Start();
  RecordOnce("page");
  // SIGKILL cannot be caught, so the program gets no chance to close the browser in a handler or
  // destructor.
  program.Signal(SIGKILL);
  // SIGKILL is 9, so the expected status is 137.
  EXPECT_EQ(program.Wait(), 128 + SIGKILL);
  // The browser may write its last line after the program is gone, so the record is polled rather
  // than read once.
  EXPECT_EQ(RecordOnce("asked-to-end").back(), "asked-to-end");
}

// A browser that does not end when asked, and a route job whose router has gone silent: the browser's
// end and the job's cut share the one stop bound of 10 s, so the program has ended by then (give or
// take the margin, counted from the signal) instead of giving each its own 10 s in turn.
TEST_F(BrowserWindowTest, ABrowserThatDoesNotEndAndARouterGoneSilentShareOneStopBound) {
  DevServerProcess& program = Start({"STAND_IN_DEAF=1"});
  const std::vector<std::string> lines = RecordOnce("page");
  const Opened opened = AppAddress(Line(lines, "opened"));
  const httplib::Headers session{{"Cookie", SessionCookie(Line(lines, "exchange"))}};
  httplib::Client client(opened.host, opened.port);
  const SilentRouteJob job(
      [&](const std::string& body) { return client.Post("/bridge/call", session, body, "application/json"); },
      folder_);
  ASSERT_TRUE(job.Running());
  const StopBound bound{.withinSeconds = 10, .margin = StopBound::FromEnvironment().margin};
  const DevServerProcess::TimedEnd end = program.SignalAndTimeTheEnd(SIGTERM, bound.Limit());
  RecordProperty("ended_ms_after_signal", static_cast<int>(end.took.count()));
  EXPECT_EQ(end.status, 0) << "running " << end.took.count() << " ms after SIGTERM";
}

TEST_F(BrowserWindowTest, ASecondStartShowsTheRunningWindowWithAFreshTicketForASessionOfItsOwnAndEnds) {
  DevServerProcess& first = Start();
  const std::vector<std::string> firstLines = RecordOnce("page");
  const Opened firstOpened = AppAddress(Line(firstLines, "opened"));
  const std::string firstCookie = SessionCookie(Line(firstLines, "exchange"));
  DevServerProcess& second = Start();
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_THAT(second.ReadErrorLine(), HasSubstr("brought forward"));
  // The running browser is handed the new start page, and loads it: the test does here what it would.
  const std::string handOver = Line(RecordOnce("handed-over"), "start");
  const std::string handedPage = OptionValue(Words(handOver), "--app=");
  EXPECT_THAT(handedPage, EndsWith("/start-pages/2.html"));
  const Opened opened = AppAddress("opened " + ForwardedAddress(handedPage));
  EXPECT_EQ(opened.port, firstOpened.port) << "the running program's server";
  EXPECT_NE(opened.ticketPath, firstOpened.ticketPath);
  httplib::Client client(opened.host, opened.port);
  const httplib::Result exchange = client.Get(opened.ticketPath);
  ASSERT_TRUE(exchange);
  EXPECT_EQ(exchange->status, 303);
  const std::string setCookie = exchange->get_header_value("Set-Cookie");
  const std::string secondCookie = setCookie.substr(0, setCookie.find(';'));
  EXPECT_THAT(secondCookie, StartsWith("mireloui_session_2="));
  for (const std::string& cookie : {firstCookie, secondCookie}) {
    const httplib::Result reply = Call(client, "App.ShowWgInterfaces", {{"Cookie", cookie}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200) << cookie;
  }

  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(RecordOnce("asked-to-end").back(), "asked-to-end");
}

TEST_F(BrowserWindowTest, ABrowserThatCannotBeRunIsNamed) {
  DevServerProcess program({"--browser-window"},
                           {"HOME=" + folder_.Path(), "XDG_CACHE_HOME=" + folder_.Path() + "/cache",
                            "MIRELOUI_BROWSER=" + folder_.Path() + "/no-such-browser"},
                           "mireloui");
  EXPECT_EQ(program.Wait(), 1);
  EXPECT_THAT(program.ReadErrorLine(), HasSubstr(folder_.Path() + "/no-such-browser"));
}

}  // namespace
}  // namespace mireloui::testing
