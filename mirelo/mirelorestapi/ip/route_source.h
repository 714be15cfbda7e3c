#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/ip/route_list_download.h"
#include "mirelo/mirelorestapi/ip/route_list_downloads.h"
#include "mirelo/netaddr/prefix.h"
#include "mirelo/operation/context.h"

namespace mirelo::mirelorestapi {

// One route-list source as a preview shows it.
struct SourcePreview {
  std::string source;            // the path or URL as given
  std::size_t lines = 0;         // non-empty lines
  std::size_t routeLines = 0;    // lines that gave a route
  std::size_t invalidLines = 0;  // every other non-empty line, including routes that do not convert
  std::vector<std::string> shownInvalidLines;  // the first of them (kInvalidLinesShown)
  // Every route line counts in one of the three: routeLines = guardedRoutes + covered + fresh.
  std::size_t guardedRoutes = 0;  // route lines whose route the guard leaves out (see route_guard.h)
  std::size_t covered = 0;        // the other route lines the interface already routes
  std::size_t fresh = 0;          // the rest: the new ones
  Error error;                    // the source could not be read
};

// A source read and cut into routes.
struct SourceRoutes {
  SourcePreview preview;
  std::vector<netaddr::Ipv4Network> routes;  // in line order, repeats kept
};

// True for an http:// or https:// address (any letter case); everything else is a file path.
bool IsUrlSource(std::string_view source);

// Downloads a route list as a reported step (DownloadRouteList within `timeout`).
[[nodiscard]] Result<std::string> FetchRouteList(
    const std::string& url, const operation::OperationContext& ctx,
    std::chrono::milliseconds timeout = kRouteListDownloadTimeout);

// Reads a file (made absolute first) or fetches a URL (through the downloads when given).
[[nodiscard]] Result<std::string> ReadRouteSource(const std::string& source,
                                                  const operation::OperationContext& ctx,
                                                  RouteListDownloads* downloads = nullptr);

// Cuts a route-list text into routes by the route jobs' rules (BadRouteLine::IsInvalid): lines that
// do not match, route lines that do not convert and routes of length 0 are invalid, counted and the
// first ones quoted.
SourceRoutes ParseRouteSource(std::string source, std::string_view text);

// Reads and parses a source; a read failure leaves the routes empty and sets preview.error.
SourceRoutes LoadRouteSource(const std::string& source, const operation::OperationContext& ctx,
                             RouteListDownloads* downloads = nullptr);

}  // namespace mirelo::mirelorestapi
