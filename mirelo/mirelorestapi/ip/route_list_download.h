#pragma once

#include <chrono>
#include <string>

#include "mirelo/errors/error.h"

namespace mirelo::mirelorestapi {

inline constexpr std::chrono::milliseconds kRouteListDownloadTimeout{5000};

// Downloads a route-list text with a client of its own: one attempt, redirects followed up to 10,
// and `timeout` for the whole exchange. A transport failure or time-out is the client's error
// unchanged; a final reply whose status is not 2xx fails with
// "wrong status code in response from <url>: <status>".
Result<std::string> DownloadRouteList(const std::string& url,
                                      std::chrono::milliseconds timeout = kRouteListDownloadTimeout);

}  // namespace mirelo::mirelorestapi
