/*
 * Shares one download per URL between concurrent jobs: the mutex guards the map, and each entry's
 * once_flag guards its fetch.
 */
#include "mirelo/mirelorestapi/ip/route_list_downloads.h"

#include "mirelo/mirelorestapi/ip/route_source.h"

namespace mirelo::mirelorestapi {

struct RouteListDownloads::Download {
  std::once_flag once;
  Result<std::string> text;
};

Result<std::string> RouteListDownloads::Fetch(const std::string& url,
                                              const operation::OperationContext& ctx) {
  std::shared_ptr<Download> download;
  {
    const std::scoped_lock lock(mutex_);
    std::shared_ptr<Download>& slot = downloads_[url];
    if (!slot) slot = std::make_shared<Download>();
    download = slot;
  }
  // This runs after the mutex is released, so a slow download does not hold up jobs asking for
  // other URLs.
  std::call_once(download->once, [&] { download->text = FetchRouteList(url, ctx); });
  return download->text;
}

}  // namespace mirelo::mirelorestapi
