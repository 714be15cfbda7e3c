#pragma once

#include <chrono>
#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/operation/stop_condition.h"

namespace mirelo::mirelorestapi {

inline constexpr std::chrono::milliseconds kRouteListDownloadTimeout{5000};

// Downloads a route-list text with a client of its own: one attempt, redirects followed up to 10,
// and `timeout` for the whole exchange. The operation's stop and deadline cut it in flight. A
// transport failure, time-out or stop is the client's error unchanged; a final reply whose status is
// not 2xx fails with "wrong status code in response from <url>: <status>".
Result<std::string> DownloadRouteList(const std::string& url, const operation::StopCondition& stop,
                                      std::chrono::milliseconds timeout = kRouteListDownloadTimeout);

}  // namespace mirelo::mirelorestapi
