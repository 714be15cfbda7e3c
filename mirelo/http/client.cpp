/*
 * Sends HTTP requests through a transport, adding shared settings, retries and a hook. Send calls
 * SendWithRetries, which merges the headers once and repeats attempts within one send budget, then
 * passes a received reply to the hook. The mutex guards the base address, default headers and
 * hook, and is let go before the network or the hook is used.
 */
#include "mirelo/http/client.h"

#include <algorithm>
#include <random>

#include "mirelo/http/curl_transport.h"

namespace mirelo::http {
namespace {

// Waits before the given retry: 100 ms, then 100–200 ms, then 200–400 ms, ... capped at 2 s.
std::chrono::milliseconds BackoffBefore(int retry) {
  constexpr std::chrono::milliseconds kBase{100};
  constexpr std::chrono::milliseconds kCap{2000};
  if (retry <= 1) return kBase;
  // Retry 2 draws from 100 to 200 ms, retry 6 from 1600 to 2000, and from retry 7 on both ends are
  // 2000. Bounding the shift keeps a large retry number from overflowing.
  const auto low = std::min(kCap, std::chrono::milliseconds(kBase.count() << std::min(retry - 2, 10)));
  const auto high = std::min(kCap, low * 2);
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<long long> jitter(low.count(), high.count());
  return std::chrono::milliseconds(jitter(random));
}

}  // namespace

Client::Client(ClientOptions options)
    : options_(options), transport_(std::make_unique<CurlTransport>(options_)) {}

// Defined here because unique_ptr needs the complete CurlTransport to delete it.
Client::~Client() = default;

void Client::SetBaseUrl(std::string baseUrl) {
  std::lock_guard lock(mutex_);
  baseUrl_ = std::move(baseUrl);
}

std::string Client::BaseUrl() const {
  std::lock_guard lock(mutex_);
  return baseUrl_;
}

void Client::SetDefaultHeader(const std::string& name, std::string value) {
  std::lock_guard lock(mutex_);
  const auto existing = std::find_if(defaultHeaders_.begin(), defaultHeaders_.end(),
                                     [&](const Header& header) { return SameHeaderName(header.name, name); });
  if (existing != defaultHeaders_.end()) {
    existing->value = std::move(value);
  } else {
    defaultHeaders_.push_back({name, std::move(value)});
  }
}

void Client::RemoveDefaultHeader(const std::string& name) {
  std::lock_guard lock(mutex_);
  std::erase_if(defaultHeaders_, [&](const Header& header) { return SameHeaderName(header.name, name); });
}

std::string Client::DefaultHeader(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return FindHeader(defaultHeaders_, name).value_or("");
}

void Client::SetAfterResponse(AfterResponse hook) {
  std::lock_guard lock(mutex_);
  afterResponse_ = std::move(hook);
}

Request Client::NewRequest(std::string method, std::string path, std::string body, Headers headers) const {
  Request request;
  request.method = std::move(method);
  // Must come before the path is moved away below; no separator is added between the two.
  request.url = BaseUrl() + path;
  request.path = std::move(path);
  request.body = std::move(body);
  request.headers = std::move(headers);
  return request;
}

Reply Client::Get(std::string path, const operation::StopCondition& stop) {
  Request request = NewRequest("GET", std::move(path));
  request.stop = stop;
  return Send(request);
}

Reply Client::PostJson(std::string path, std::string jsonBody, const operation::StopCondition& stop) {
  Request request =
      NewRequest("POST", std::move(path), std::move(jsonBody), {{"Content-Type", "application/json"}});
  request.stop = stop;
  return Send(request);
}

Headers Client::HeadersFor(const Request& request) const {
  Headers headers = request.headers;
  std::lock_guard lock(mutex_);
  for (const Header& header : defaultHeaders_) {
    // A header the request carries itself wins over the default of the same name.
    if (!FindHeader(headers, header.name)) headers.push_back(header);
  }
  return headers;
}

Reply Client::SendWithRetries(const Request& request) {
  const Headers headers = HeadersFor(request);
  const bool onceAtMost = request.resend == ResendRule::NotDelivered;
  SendBudget sends{.used = 0, .limit = onceAtMost ? 1 : options_.retries + 1};
  CurlTransport::Attempt attempt = transport_->Perform(request, headers, sends);
  // An attempt that fails before writing the request spends no send, so even a limit of 1 allows a
  // retry after a refused connection. With 3 retries the limit is 4, and libcurl's own re-sends
  // use it up too.
  for (int retry = 1; retry <= options_.retries && attempt.retryable && sends.used < sends.limit; ++retry) {
    if (!request.stop.SleepFor(BackoffBefore(retry))) break;
    attempt = transport_->Perform(request, headers, sends);
  }
  // Covers all attempts: a last one that never connected does not hide an earlier one that was
  // sent.
  attempt.reply.reachedServer = sends.used > 0;
  return std::move(attempt.reply);
}

Reply Client::Send(const Request& request) {
  Reply reply = SendWithRetries(request);
  AfterResponse hook;
  {
    std::lock_guard lock(mutex_);
    // Copied so that it runs unlocked: the hook gets this client, and calling Send or a setter
    // would otherwise deadlock. A nested Send runs the hook again, so the hook must limit its own
    // repeats.
    hook = afterResponse_;
  }
  if (hook && reply.Received()) reply.error = hook(*this, request, reply.response);
  return reply;
}

}  // namespace mirelo::http
