#include "shell/devserver/event_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "tests/shell/devserver/devserver_process.h"
#include "tests/support/temp_directory.h"

namespace mireloui::testing {
namespace {

using shell::devserver::EventStream;
using ::testing::ElementsAre;

// The "data:" lines a listener received, until its stream ended.
std::vector<std::string> DataLines(const std::string& body) {
  std::vector<std::string> lines;
  std::istringstream in(body);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("data: ", 0) == 0) lines.push_back(line.substr(6));
  }
  return lines;
}

TEST(EventStream, ListenersReceiveEveryEventInOrderUntilClosed) {
  EventStream events;
  httplib::Server server;
  server.Get("/events",
             [&](const httplib::Request&, httplib::Response& response) { events.Serve(response); });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });

  std::string body;
  std::atomic<bool> connected{false};
  std::thread listening([&] {
    httplib::Client client("127.0.0.1", port);
    client.Get(
        "/events", [&](const httplib::Response&) { return connected = true; },
        [&](const char* data, std::size_t size) {
          body.append(data, size);
          return true;
        });
  });
  // The listener counts from its first byte; publish until the first event arrived, then the rest.
  while (!connected) {
    events.Publish(R"({"event":"hello"})");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  events.Publish(R"({"event":"count","done":50})");
  events.Publish(R"({"event":"count","done":100})");
  events.Close();
  listening.join();
  server.stop();
  serving.join();

  std::vector<std::string> lines = DataLines(body);
  std::erase(lines, R"({"event":"hello"})");
  EXPECT_THAT(lines, ElementsAre(R"({"event":"count","done":50})", R"({"event":"count","done":100})"));
}

TEST(EventStream, TheWebModeStreamsOnlyToItsOwnPage) {
  mirelo::testing::TempDirectory home;
  DevServerProcess server({"--listen", "127.0.0.1:0", "--token", "t0ken"}, {"HOME=" + home.Path()});
  ASSERT_TRUE(server.ReadBanner()) << server.banner;
  httplib::Client client("127.0.0.1", server.port);
  const std::string own = "http://127.0.0.1:" + std::to_string(server.port);
  EXPECT_EQ(client.Get("/bridge/events")->status, 403);
  EXPECT_EQ(client.Get("/bridge/events", {{"X-Bridge-Token", "wrong"}})->status, 403);
  EXPECT_EQ(
      client.Get("/bridge/events", {{"X-Bridge-Token", "t0ken"}, {"Origin", "http://evil.example"}})->status,
      403);
  EXPECT_EQ(client.Get("/bridge/events", {{"X-Bridge-Token", "t0ken"}, {"Host", "evil.example"}})->status,
            403);
  // The page's own request is accepted: its headers arrive, then the stream ends with the server.
  std::atomic<int> status{0};
  std::thread listening([&] {
    httplib::Client page("127.0.0.1", server.port);
    page.Get(
        "/bridge/events", {{"X-Bridge-Token", "t0ken"}, {"Origin", own}},
        [&](const httplib::Response& response) {
          status = response.status;
          return true;
        },
        [](const char*, std::size_t) { return true; });
  });
  while (status == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  listening.join();
  EXPECT_EQ(status, 200);
}

// A page in a tab of the default browser is gone once no listener has held the stream for the time
// given: the wait ends only after the last listener left, and Close() ends it without that.
TEST(EventStream, WaitsUntilNoListenerHeldTheStreamForTheTimeGiven) {
  EventStream events;
  httplib::Server server;
  server.Get("/events", [&](const httplib::Request&, httplib::Response& response) {
    events.Serve(response, {.check = std::chrono::milliseconds(10)});
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  std::atomic<bool> listening{false};
  std::atomic<bool> left{false};
  std::thread listener([&] {
    httplib::Client client("127.0.0.1", port);
    client.Get(
        "/events", [&](const httplib::Response&) { return listening = true; },
        [&](const char*, std::size_t) {
          left = true;
          return false;
        });
  });
  while (!listening) events.Publish(R"({"event":"hello"})");
  // Published again until the listener took one and left.
  std::thread publishing([&] {
    while (!left) events.Publish(R"({"event":"hello"})");
  });
  EXPECT_TRUE(events.WaitUntilUnheldFor(std::chrono::milliseconds(50)));
  EXPECT_TRUE(left);
  publishing.join();
  listener.join();

  EventStream closing;
  std::thread closer([&] { closing.Close(); });
  EXPECT_FALSE(closing.WaitUntilUnheldFor(std::chrono::hours(1)));
  closer.join();
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace mireloui::testing
