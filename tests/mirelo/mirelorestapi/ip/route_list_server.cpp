/*
 * Runs an HTTP server on a loopback port inside the test process, with one fixed answer per path,
 * good or bad, for code that downloads a route list. The constructor registers the handlers,
 * binds, and starts the listening thread last, so the port is known before a test can ask for a
 * URL. Handlers share the hit counts and the stop flag with the test thread under one mutex. The
 * destructor raises the flag before it stops the server, so that a waiting handler ends early.
 */
#include "tests/mirelo/mirelorestapi/ip/route_list_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tools/router-sim/reply_shaping.h"

namespace mirelo::testing {
namespace {

constexpr const char* kHtmlPage = "<!DOCTYPE html>\n<html><body><h1>Not Found</h1></body></html>\n";
// Long enough for any client time-out under test, short enough that a broken test still ends.
constexpr std::chrono::seconds kLongestStall{20};
constexpr std::chrono::milliseconds kTrickleInterval{100};
// One byte over the program's limit on a downloaded list.
constexpr std::size_t kOversized = (std::size_t{64} << 20) + 1;

}  // namespace

RouteListServer::RouteListServer(std::string routeList) {
  // The list is captured by value because the handlers run long after the constructor's parameter
  // is gone.
  Serve("/list.bat", [routeList](httplib::Response& res) { res.set_content(routeList, "text/plain"); });
  Serve("/empty", [](httplib::Response& res) { res.status = 200; });
  Serve("/moved", [](httplib::Response& res) { res.set_redirect("/list.bat"); });
  Serve("/loop", [](httplib::Response& res) { res.set_redirect("/loop"); });
  Serve("/missing", [](httplib::Response& res) {
    res.status = 404;
    res.set_content(kHtmlPage, "text/html");
  });
  Serve("/page", [](httplib::Response& res) { res.set_content(kHtmlPage, "text/html"); });
  Serve("/slow", [this](httplib::Response& res) {
    Pause(kLongestStall);
    res.set_content("too late", "text/plain");
  });
  Serve("/trickle", [this, routeList](httplib::Response& res) {
    res.set_content(routeList, "text/plain");
    router_sim::TrickleBody(res, kTrickleInterval,
                            [this](std::chrono::milliseconds interval) { return Pause(interval); });
  });
  Serve("/oversized", [](httplib::Response& res) { router_sim::OversizedBody(res, kOversized); });
  Serve("/bomb", [](httplib::Response& res) { router_sim::GzipBomb(res, kOversized); });
  Serve("/elsewhere", [](httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
  port_ = server_.bind_to_any_port("127.0.0.1");
  // Must come before the thread starts: the destructor does not run when a constructor throws, and
  // destroying a joinable std::thread ends the program.
  if (port_ <= 0) throw std::runtime_error("the route list server could not bind");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

bool RouteListServer::Pause(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // The predicate covers early wake-ups and a stop that came before the wait. wait_for returns its
  // final value, so the negation gives true when the full time has passed. The mutex is free while
  // waiting.
  return !stopping_.wait_for(lock, duration, [this] { return stopped_; });
}

RouteListServer::~RouteListServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or a handler that has just tested the flag but does not sleep yet would
    // miss the notification.
    stopped_ = true;
  }
  stopping_.notify_all();
  server_.stop();
  thread_.join();
}

std::string RouteListServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int RouteListServer::Hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = hits_.find(path);
  return found == hits_.end() ? 0 : found->second;
}

void RouteListServer::Serve(const std::string& path, const std::function<void(httplib::Response&)>& answer) {
  server_.Get(path, [this, path, answer](const httplib::Request&, httplib::Response& res) {
    {
      // The lock ends before the answer runs, since Pause takes the same non-recursive mutex.
      std::lock_guard lock(mutex_);
      ++hits_[path];
    }
    answer(res);
  });
}

RefusingAddress::RefusingAddress() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  // The zeroed port lets the kernel choose a free one, and getsockname reads it back. Without a
  // listen call connections are refused, while the open socket keeps the port taken.
  if (socket_ < 0 || ::bind(socket_, generic, length) != 0 || ::getsockname(socket_, generic, &length) != 0) {
    throw std::runtime_error("no loopback port to refuse connections on");
  }
  port_ = ntohs(address.sin_port);
}

RefusingAddress::~RefusingAddress() {
  ::close(socket_);
}

std::string RefusingAddress::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/list.bat";
}

}  // namespace mirelo::testing
