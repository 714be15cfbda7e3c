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

// A libcurl multi handle (CURLM is void too), cleaned up when the holder goes.
struct CurlMultiDeleter {
  void operator()(void* handle) const;
};
using CurlMulti = std::unique_ptr<void, CurlMultiDeleter>;

// An easy handle with the multi handle that runs its transfers. The multi handle keeps the
// connections for reuse, and its wait is what a stop wakes. Members go in reverse order, so the easy
// handle is cleaned up before its multi handle, as libcurl asks.
struct CurlLane {
  CurlMulti multi;
  CurlHandle easy;
};

// How often a request may still be written to a connection, across all its attempts and libcurl's own
// re-sends (libcurl sends a request again when a kept-alive connection turns out to be dead).
struct SendBudget {
  int used = 0;
  int limit = 1;
};

// One attempt of an HTTP exchange through libcurl. Lanes are pooled so that each keeps its
// connections alive for the next request. A stop or a cut asked for while a transfer waits ends the
// wait at once.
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
  // A lane from the pool, or a new one; a handle libcurl could not make is empty.
  CurlLane Acquire();
  void Release(CurlLane lane);

  ClientOptions options_;
  std::mutex mutex_;
  std::vector<CurlLane> idle_;
};

}  // namespace mirelo::http
