#pragma once

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace mirelo::testing {

// A web server on 127.0.0.1:<free port> that publishes a route list the way web services do, and the
// ways they fail:
//   /list.bat  the route list (200, text/plain)     /empty    200 with no body
//   /moved     302 to /list.bat                     /loop     302 to itself, for ever
//   /missing   404 with an HTML page                /page     200 with an HTML page
//   /slow      no answer until the server stops      /trickle   the list, one byte every 100 ms
//   /oversized 200 with a body one byte over 64 MiB  /bomb      the same size from a small gzip body
//   /elsewhere 302 to a file: address
class RouteListServer {
 public:
  explicit RouteListServer(std::string routeList);
  ~RouteListServer();
  RouteListServer(const RouteListServer&) = delete;
  RouteListServer& operator=(const RouteListServer&) = delete;

  std::string Url(const std::string& path) const;
  int Hits(const std::string& path) const;

 private:
  void Serve(const std::string& path, const std::function<void(httplib::Response&)>& answer);
  // Waits, or less when the server stops (then false).
  bool Pause(std::chrono::milliseconds duration);

  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::map<std::string, int> hits_;
};

// A loopback address where nothing listens: connecting is refused at once.
class RefusingAddress {
 public:
  RefusingAddress();
  ~RefusingAddress();
  RefusingAddress(const RefusingAddress&) = delete;
  RefusingAddress& operator=(const RefusingAddress&) = delete;

  std::string Url() const;

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace mirelo::testing
