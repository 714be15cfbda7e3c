#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/operation/stop_condition.h"

namespace mirelo::http {

struct Header {
  std::string name;
  std::string value;
};
using Headers = std::vector<Header>;

// Header names compare without regard to case.
bool SameHeaderName(std::string_view left, std::string_view right);

// The first header of that name; nothing when absent.
std::optional<std::string> FindHeader(const Headers& headers, std::string_view name);

// Which failed attempts of a request may be sent again.
enum class ResendRule {
  WithoutReply,  // any attempt that got no reply: repeating the request is harmless
  NotDelivered,  // only an attempt that certainly never reached the server (no connection was made)
};

struct Request {
  std::string method;
  std::string path;  // as asked for, e.g. "/auth"
  std::string url;   // base address followed by the path
  Headers headers;   // the request's own headers; they win over the client's defaults
  std::string body;
  bool repeated = false;  // set on the one repetition after a refused session
  ResendRule resend = ResendRule::WithoutReply;
  // Ends the request early, between attempts or in the middle of one.
  operation::StopCondition stop;
};

struct Response {
  long statusCode = 0;  // 0 when no HTTP reply arrived
  std::string status;   // code and reason phrase, e.g. "404 Not Found"; empty without a reply
  Headers headers;      // of the final reply, after redirects
  std::string body;
};

// How far a request got.
enum class Delivery {
  NotSent,  // it never left: it could not be built (a malformed address), or its stop condition fired first
  NoReply,  // it was sent, or tried, but no HTTP reply came back
  Replied,  // an HTTP reply with a status arrived
};

// What a request ended with. The error is the transport's failure after every attempt, or a failure
// of the client's after-response hook (which runs on replies only).
struct [[nodiscard]] Reply {
  Delivery delivery = Delivery::NotSent;
  Response response;  // empty unless Replied
  Error error;
  bool reachedServer = false;  // written to a connection at least once: the server may have acted on it
  bool Received() const { return delivery == Delivery::Replied; }
  bool Sent() const { return delivery != Delivery::NotSent; }
};

// "404 Not Found" for a status code and the reason phrase the server sent (or the standard one).
std::string StatusText(long code, std::string_view reason);

}  // namespace mirelo::http
