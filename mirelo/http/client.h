#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "mirelo/http/message.h"

namespace mirelo::http {

class CurlTransport;

struct ClientOptions {
  // Extra attempts for a request that got no HTTP reply at all (refused, reset, timed out).
  int retries = 3;
  std::chrono::milliseconds connectTimeout{30'000};
  // Limit on a whole exchange; zero means none.
  std::chrono::milliseconds totalTimeout{0};
  // An attempt whose transfer moves no byte in either direction for this long is abandoned; zero means never.
  std::chrono::milliseconds stallTimeout{30'000};
  // An attempt not ended this long after it started is abandoned, however slowly its bytes still come;
  // zero means never.
  std::chrono::milliseconds attemptTimeout{60'000};
  // Largest reply body accepted, counted after decoding (a compressed reply counts as decoded).
  std::size_t maxBodyBytes = std::size_t{64} << 20;
  int maxRedirects = 10;
};

// An HTTP client over libcurl: a base address, default headers, retries with jittered exponential
// back-off for requests that got no reply (cut short by the request's stop condition), and an
// after-response hook that may repeat a request and replace its reply. The server sees a request at
// most retries + 1 times, libcurl's own re-sends on a dead kept-alive connection included; a request
// whose rule is ResendRule::NotDelivered at most once. Connections are kept open for reuse. Safe to
// share between threads.
class Client {
 public:
  // Runs after every request that got an HTTP reply, before the caller sees it. It may replace the
  // response; an error it returns becomes the request's error.
  using AfterResponse = std::function<Error(Client&, const Request&, Response&)>;

  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void SetBaseUrl(std::string baseUrl);
  std::string BaseUrl() const;
  void SetDefaultHeader(const std::string& name, std::string value);
  void RemoveDefaultHeader(const std::string& name);
  std::string DefaultHeader(const std::string& name) const;
  void SetAfterResponse(AfterResponse hook);

  // Builds a request for the base address followed by the path.
  Request NewRequest(std::string method, std::string path, std::string body = {}, Headers headers = {}) const;
  Reply Get(std::string path, const operation::StopCondition& stop = {});
  Reply PostJson(std::string path, std::string jsonBody, const operation::StopCondition& stop = {});
  // Sends with the default headers, the retry rule and the after-response hook.
  Reply Send(const Request& request);

 private:
  Headers HeadersFor(const Request& request) const;
  Reply SendWithRetries(const Request& request);

  ClientOptions options_;
  std::unique_ptr<CurlTransport> transport_;
  mutable std::mutex mutex_;
  std::string baseUrl_;
  Headers defaultHeaders_;
  AfterResponse afterResponse_;
};

}  // namespace mirelo::http
