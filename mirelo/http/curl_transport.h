#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "mirelo/http/client.h"

namespace mirelo::http {

// A libcurl easy handle (libcurl's CURL is void), cleaned up when the holder goes.
struct CurlHandleDeleter {
  void operator()(void* handle) const;
};
using CurlHandle = std::unique_ptr<void, CurlHandleDeleter>;

// How often a request may still be written to a connection, across all its attempts and libcurl's own
// re-sends (libcurl sends a request again when a kept-alive connection turns out to be dead).
struct SendBudget {
  int used = 0;
  int limit = 1;
};

// One attempt of an HTTP exchange through libcurl. Easy handles are pooled so that each keeps its
// connections alive for the next request.
class CurlTransport {
 public:
  explicit CurlTransport(const ClientOptions& options);
  ~CurlTransport();
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  struct Attempt {
    Reply reply;
    bool retryable = false;  // failed without a reply in a way another attempt may mend
  };
  Attempt Perform(const Request& request, const Headers& headers, SendBudget& sends);

 private:
  CurlHandle Acquire();
  void Release(CurlHandle handle);

  ClientOptions options_;
  std::mutex mutex_;
  std::vector<CurlHandle> idle_;
};

}  // namespace mirelo::http
