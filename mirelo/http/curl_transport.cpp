#include "mirelo/http/curl_transport.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <optional>

namespace mirelo::http {
namespace {

// libcurl's process-wide set-up, done once before the first handle.
void EnsureCurlInitialised() {
  static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)initialised;
}

using Clock = std::chrono::steady_clock;

// Connections a lane keeps open for reuse.
constexpr long kKeptConnections = 100;

struct Exchange {
  Response response;
  std::string reason;
  bool headerArrived = false;  // a status line came back for the request last sent
  std::size_t bodyLimit = 0;
  bool overLimit = false;
  SendBudget* sends = nullptr;
};

// Answering less than the data given stops the transfer: a body over the limit is not read further.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  if (exchange->response.body.size() + length > exchange->bodyLimit) {
    exchange->overLimit = true;
    return 0;
  }
  exchange->response.body.append(data, length);
  return length;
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
    exchange->headerArrived = true;
    exchange->response.headers.clear();
    const auto afterVersion = line.find(' ');
    const auto afterCode =
        afterVersion == std::string_view::npos ? afterVersion : line.find(' ', afterVersion + 1);
    exchange->reason =
        afterCode == std::string_view::npos ? "" : std::string(Trim(line.substr(afterCode + 1)));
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

// Why an attempt was cut short.
enum class Cut { None, Stopped, Stalled, TooLong };

// Watches one attempt: the request's stop condition, a transfer that moves no byte, and an attempt
// that does not end in time however slowly its bytes still come.
struct AttemptWatch {
  const operation::StopCondition* stop = nullptr;
  std::chrono::milliseconds stallLimit{0};
  std::chrono::milliseconds attemptLimit{0};
  Clock::time_point started = Clock::now();
  Clock::time_point lastProgress = started;
  curl_off_t bytesMoved = 0;
  Cut cut = Cut::None;

  void Moved(curl_off_t moved) {
    if (moved == bytesMoved) return;
    bytesMoved = moved;
    lastProgress = Clock::now();
  }

  Cut Judge() const {
    const Clock::time_point now = Clock::now();
    if (stop->Due()) return Cut::Stopped;
    if (stallLimit.count() > 0 && now - lastProgress >= stallLimit) return Cut::Stalled;
    if (attemptLimit.count() > 0 && now - started >= attemptLimit) return Cut::TooLong;
    return Cut::None;
  }

  // How long the transfer may wait on its sockets before Judge may find something due; a stop or a
  // cut wakes the wait sooner.
  int MillisecondsToNextJudgement() const {
    Clock::time_point next = stop->Deadline();
    if (stallLimit.count() > 0) next = std::min(next, lastProgress + stallLimit);
    if (attemptLimit.count() > 0) next = std::min(next, started + attemptLimit);
    if (next == Clock::time_point::max()) return std::numeric_limits<int>::max();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
  }
};

// Called by libcurl during a transfer, whenever bytes may have moved.
int OnTransferInfo(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  static_cast<AttemptWatch*>(user)->Moved(received + sent);
  return 0;
}

// Called by libcurl right before it writes the request to a connection, new or reused, including
// its own re-send after a kept-alive connection died: each call spends one send of the budget.
int OnRequestReady(void* user, char*, char*, int, int) {
  auto* exchange = static_cast<Exchange*>(user);
  // After a reply (a redirect) the next send goes to the new address: the request was answered, so
  // it is not a re-send.
  if (exchange->headerArrived) {
    exchange->headerArrived = false;
    return CURL_PREREQFUNC_OK;
  }
  SendBudget& sends = *exchange->sends;
  if (sends.used >= sends.limit) return CURL_PREREQFUNC_ABORT;
  ++sends.used;
  return CURL_PREREQFUNC_OK;
}

std::string DurationText(std::chrono::milliseconds duration) {
  if (duration.count() % 1000 == 0) return fmt::format("{} s", duration.count() / 1000);
  return fmt::format("{} ms", duration.count());
}

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

void SetRequestOptions(CURL* curl, const Request& request, const ClientOptions& options,
                       curl_slist* headers) {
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
  // Replies and their redirects stay on HTTP: no other scheme libcurl knows (file, ftp, ...) is reached.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
  // A request that must not reach the server twice never goes out on a kept-alive connection that may
  // have died (libcurl would send it again on a new one).
  if (request.resend == ResendRule::NotDelivered) curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPIDLE, 30L);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPINTVL, 30L);
}

// The transfer's error for a failure of libcurl's multi interface itself, as curl_easy_perform gives it.
CURLcode FromMulti(CURLMcode code) {
  return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_BAD_FUNCTION_ARGUMENT;
}

// The transfer's result once libcurl has ended it.
std::optional<CURLcode> Ended(CURLM* multi) {
  int queued = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE) return message->data.result;
  }
  return std::nullopt;
}

// Drives the one transfer of the multi handle until libcurl ends it or the watch cuts it, waiting on
// its sockets in between.
CURLcode RunToItsEnd(CURLM* multi, AttemptWatch& watch) {
  for (;;) {
    int running = 0;
    if (const CURLMcode failed = curl_multi_perform(multi, &running); failed != CURLM_OK) {
      return FromMulti(failed);
    }
    if (const std::optional<CURLcode> result = Ended(multi)) return *result;
    watch.cut = watch.Judge();
    if (watch.cut != Cut::None) return CURLE_ABORTED_BY_CALLBACK;
    const CURLMcode waited = curl_multi_poll(multi, nullptr, 0, watch.MillisecondsToNextJudgement(), nullptr);
    if (waited != CURLM_OK) return FromMulti(waited);
  }
}

// The lane's transfer; a stop or a cut asked for meanwhile wakes its wait at once.
CURLcode Transfer(const CurlLane& lane, AttemptWatch& watch) {
  CURLM* multi = lane.multi.get();
  if (const CURLMcode failed = curl_multi_add_handle(multi, lane.easy.get()); failed != CURLM_OK) {
    return FromMulti(failed);
  }
  CURLcode result = CURLE_OK;
  {
    const operation::StopWake wake(*watch.stop, [multi] { curl_multi_wakeup(multi); });
    result = RunToItsEnd(multi, watch);
  }
  // A transfer cut short leaves with its connection closed; an ended one leaves it for reuse.
  curl_multi_remove_handle(multi, lane.easy.get());
  return result;
}

bool CannotBeBuilt(CURLcode code) {
  return code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL;
}

CurlTransport::Attempt Failed(const Request& request, CURLcode code, const Exchange& exchange,
                              const AttemptWatch& watch, const ClientOptions& options,
                              std::string_view detail) {
  const std::string what = fmt::format("{} \"{}\"", request.method, request.url);
  CurlTransport::Attempt attempt;
  attempt.reply.delivery = Delivery::NoReply;
  // A reply whose header came is not asked for again: the server has answered, only too slowly or cut.
  const bool noAnswerYet = !exchange.headerArrived;
  if (exchange.overLimit) {
    attempt.reply.error =
        Error::Format("{}: the reply is larger than the limit of {} (counted after decoding)", what,
                      SizeText(options.maxBodyBytes));
  } else if (watch.cut == Cut::Stalled) {
    attempt.reply.error =
        Error::Format("{}: no reply progress for {}", what, DurationText(options.stallTimeout));
    attempt.retryable = noAnswerYet;
  } else if (watch.cut == Cut::TooLong) {
    attempt.reply.error =
        Error::Format("{}: not ended {} after it started", what, DurationText(options.attemptTimeout));
    attempt.retryable = noAnswerYet;
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    attempt.reply.error =
        Error::Format("{}: the connection closed without a reply, and the request is not sent again", what);
  } else if (CannotBeBuilt(code)) {
    attempt.reply = {Delivery::NotSent, {}, Error::Format("{}: {}", what, detail)};
  } else {
    attempt.reply.error = Error::Format("{}: {}", what, detail);
    attempt.retryable = noAnswerYet;
  }
  return attempt;
}

}  // namespace

void CurlHandleDeleter::operator()(void* handle) const {
  curl_easy_cleanup(handle);
}

void CurlMultiDeleter::operator()(void* handle) const {
  curl_multi_cleanup(handle);
}

CurlTransport::CurlTransport(const ClientOptions& options) : options_(options) {
  EnsureCurlInitialised();
}

CurlTransport::~CurlTransport() = default;

CurlLane CurlTransport::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      CurlLane lane = std::move(idle_.back());
      idle_.pop_back();
      return lane;
    }
  }
  CurlLane lane{CurlMulti(curl_multi_init()), CurlHandle(curl_easy_init())};
  if (lane.multi) curl_multi_setopt(lane.multi.get(), CURLMOPT_MAXCONNECTS, kKeptConnections);
  return lane;
}

void CurlTransport::Release(CurlLane lane) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(lane));
}

CurlTransport::Attempt CurlTransport::Perform(const Request& request, const Headers& headers,
                                              SendBudget& sends) {
  if (Error due = request.stop.Check(fmt::format("{} \"{}\" not sent", request.method, request.url))) {
    return {{Delivery::NotSent, {}, due}, false};
  }
  CurlLane lane = Acquire();
  if (!lane.easy || !lane.multi)
    return {{Delivery::NotSent, {}, Error::New("cannot create an HTTP request handle")}, false};
  CURL* curl = lane.easy.get();
  curl_easy_reset(curl);  // the lane's live connections stay with its multi handle

  Exchange exchange;
  exchange.bodyLimit = options_.maxBodyBytes;
  exchange.sends = &sends;
  AttemptWatch watch{
      .stop = &request.stop, .stallLimit = options_.stallTimeout, .attemptLimit = options_.attemptTimeout};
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
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnRequestReady);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &exchange);

  const int sendsBefore = sends.used;
  const CURLcode code = Transfer(lane, watch);
  Attempt attempt;
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &exchange.response.statusCode);
    exchange.response.status = StatusText(exchange.response.statusCode, exchange.reason);
    attempt.reply.delivery = Delivery::Replied;
    attempt.reply.response = std::move(exchange.response);
  } else if (Error due =
                 request.stop.Check(fmt::format("{} \"{}\" cut short", request.method, request.url))) {
    attempt.reply = {Delivery::NoReply, {}, due};
  } else {
    attempt = Failed(request, code, exchange, watch, options_,
                     errorText[0] != '\0' ? errorText.data() : curl_easy_strerror(code));
    // Only a request that never reached a connection in this attempt is certainly undelivered.
    if (request.resend == ResendRule::NotDelivered && sends.used > sendsBefore) attempt.retryable = false;
  }
  Release(std::move(lane));
  return attempt;
}

}  // namespace mirelo::http
