// The web mode's connection limits, against a server in this process whose one method waits.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "shell/devserver/server.h"

namespace mireloui::testing {
namespace {

using shell::devserver::ConnectionThreads;
using shell::devserver::ThreadStarter;

constexpr const char* kToken = "test-token";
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

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0;
  int most_ = 0;
  bool open_ = false;
};

class WebModeServer {
 public:
  explicit WebModeServer(Gate& gate, ThreadStarter startThread = {})
      : gate_(gate),
        dispatcher_(Bound(gate), window_),
        server_(dispatcher_, kToken, events_, std::move(startThread)) {
    const mirelo::Result<shell::devserver::ListenAddress> listen =
        shell::devserver::ParseLoopbackAddress("127.0.0.1:0");
    port_ = server_.Bind(listen.value).value;
    listening_ = std::thread([this] { server_.Listen(); });
  }
  ~WebModeServer() {
    gate_.Open();  // stopping waits for the calls inside
    server_.Stop();
    listening_.join();
  }

  // The status of one call on a connection of its own; 0 when no reply came.
  int Call() const {
    httplib::Client client("127.0.0.1", port_);
    // A waiting call is not an idle one: on a busy machine the others may take a while to leave.
    client.set_read_timeout(kLongestWait);
    const httplib::Result reply =
        client.Post("/bridge/call", {{"X-Bridge-Token", kToken}}, kHoldCall, "application/json");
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
  WebModeServer server(gate, noThreads);
  // More calls than places: each one is answered, so none kept its place.
  for (int i = 0; i <= ConnectionThreads::kMostConnections; ++i) ASSERT_EQ(server.Call(), 503) << i;
  EXPECT_EQ(gate.Most(), 0);
}

}  // namespace
}  // namespace mireloui::testing
