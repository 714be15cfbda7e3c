/*
 * Fetches a route list over HTTP with a client built for that single request, and returns the body
 * or one error. Transport errors are checked before the status, because the response is used only
 * when a reply arrived.
 */
#include "mirelo/mirelorestapi/ip/route_list_download.h"

#include "mirelo/http/client.h"
#include "mirelo/text/utf8.h"

namespace mirelo::mirelorestapi {
namespace {

http::ClientOptions DownloadOptions(std::chrono::milliseconds timeout) {
  http::ClientOptions options;
  options.retries = 0;
  options.connectTimeout = timeout;
  // Connecting and the whole exchange share one limit, so a slow connect leaves less time for the
  // transfer.
  options.totalTimeout = timeout;
  options.stallTimeout = std::chrono::seconds(0);
  options.maxRedirects = 10;
  return options;
}

bool IsSuccess(long statusCode) {
  return statusCode >= 200 && statusCode < 300;
}

}  // namespace

Result<std::string> DownloadRouteList(const std::string& url, const operation::StopCondition& stop,
                                      std::chrono::milliseconds timeout) {
  http::Client client(DownloadOptions(timeout));
  http::Reply reply = client.Get(url, stop);
  if (reply.error) return {{}, reply.error};
  http::Response& response = reply.response;
  if (!IsSuccess(response.statusCode)) {
    // The reason phrase comes from the server and may hold any bytes.
    return {{},
            Error::Format("wrong status code in response from {}: {}", url,
                          text::ReplaceInvalidUtf8(response.status))};
  }
  // The body is moved out, so a long list is not copied.
  return {std::move(response.body), {}};
}

}  // namespace mirelo::mirelorestapi
