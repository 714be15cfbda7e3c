#include "mirelo/http/curl_transport.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <array>

namespace mirelo::http {
namespace {

// libcurl's process-wide set-up, done once before the first handle.
void EnsureCurlInitialised() {
  static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)initialised;
}

struct Exchange {
  Response response;
  std::string reason;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Exchange*>(user)->response.body.append(data, size * count);
  return size * count;
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Every status line starts a new reply (after a redirect or a 100 Continue), so headers restart there.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::string_view line = Trim(std::string_view(data, size * count));
  if (line.starts_with("HTTP/")) {
    exchange->response.headers.clear();
    const auto afterVersion = line.find(' ');
    const auto afterCode = afterVersion == std::string_view::npos ? afterVersion : line.find(' ', afterVersion + 1);
    exchange->reason = afterCode == std::string_view::npos ? "" : std::string(Trim(line.substr(afterCode + 1)));
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    exchange->response.headers.push_back(
        {std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
  }
  return size * count;
}

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

HeaderList MakeHeaderList(const Headers& headers, bool hasBody) {
  HeaderList list;
  const auto append = [&list](const std::string& line) {
    curl_slist* longer = curl_slist_append(list.get(), line.c_str());
    if (longer != nullptr) {
      (void)list.release();  // now owned by `longer`
      list.reset(longer);
    }
  };
  for (const Header& header : headers) append(fmt::format("{}: {}", header.name, header.value));
  // libcurl would otherwise add "Expect: 100-continue" to larger bodies and wait for it.
  if (hasBody) append("Expect:");
  return list;
}

// Called by libcurl during a transfer, at least once a second: a non-zero answer cuts the transfer.
int OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const operation::StopCondition*>(user)->Due() ? 1 : 0;
}

void SetRequestOptions(CURL* curl, const Request& request, const ClientOptions& options, curl_slist* headers) {
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (request.method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
  if (options.stallTimeout.count() > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallTimeout.count()));
  }
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPIDLE, 30L);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPINTVL, 30L);
  curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 100L);
}

bool CannotBeBuilt(CURLcode code) {
  return code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL;
}

}  // namespace

void CurlHandleDeleter::operator()(void* handle) const { curl_easy_cleanup(handle); }

CurlTransport::CurlTransport(const ClientOptions& options) : options_(options) { EnsureCurlInitialised(); }

CurlTransport::~CurlTransport() = default;

CurlHandle CurlTransport::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      CurlHandle handle = std::move(idle_.back());
      idle_.pop_back();
      return handle;
    }
  }
  return CurlHandle(curl_easy_init());
}

void CurlTransport::Release(CurlHandle handle) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(handle));
}

CurlTransport::Attempt CurlTransport::Perform(const Request& request, const Headers& headers) {
  if (Error due = request.stop.Check(fmt::format("{} \"{}\" not sent", request.method, request.url))) {
    return {{Delivery::NotSent, {}, due}, false};
  }
  CurlHandle handle = Acquire();
  CURL* curl = handle.get();
  if (curl == nullptr) return {{Delivery::NotSent, {}, Error::New("cannot create an HTTP request handle")}, false};
  curl_easy_reset(curl);  // keeps the handle's live connections

  Exchange exchange;
  std::array<char, CURL_ERROR_SIZE> errorText{};
  const HeaderList headerList = MakeHeaderList(headers, request.method != "GET");
  SetRequestOptions(curl, request, options_, headerList.get());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText.data());
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request.stop);

  const CURLcode code = curl_easy_perform(curl);
  Attempt attempt;
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &exchange.response.statusCode);
    exchange.response.status = StatusText(exchange.response.statusCode, exchange.reason);
    attempt.reply.delivery = Delivery::Replied;
    attempt.reply.response = std::move(exchange.response);
  } else if (Error due = request.stop.Check(fmt::format("{} \"{}\" cut short", request.method, request.url))) {
    attempt.reply = {Delivery::NoReply, {}, due};
  } else {
    const std::string detail = errorText[0] != '\0' ? errorText.data() : curl_easy_strerror(code);
    attempt.reply.error = Error::Format("{} \"{}\": {}", request.method, request.url, detail);
    attempt.retryable = !CannotBeBuilt(code);
    if (attempt.retryable) attempt.reply.delivery = Delivery::NoReply;
  }
  Release(std::move(handle));
  return attempt;
}

}  // namespace mirelo::http
