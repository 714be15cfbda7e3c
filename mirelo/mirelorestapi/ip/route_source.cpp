#include "mirelo/mirelorestapi/ip/route_source.h"

#include <algorithm>
#include <cctype>

#include "mirelo/mirelorestapi/ip/route_conversion.h"
#include "mirelo/mirelorestapi/ip/route_list_download.h"
#include "mirelo/mirelorestapi/ip/route_pattern.h"
#include "mirelo/platform/files.h"
#include "mirelo/text/utf8.h"

namespace mirelo::mirelorestapi {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

void RecordInvalid(SourcePreview& preview, std::string_view line) {
  ++preview.invalidLines;
  if (preview.shownInvalidLines.size() < kInvalidLinesShown) {
    preview.shownInvalidLines.push_back(text::ReplaceInvalidUtf8(std::string(line)));
  }
}

// The network of a route line, or none when the line is not one or does not convert. A length of 0
// is refused too: it comes from a mask that is not a run of ones (or from 0.0.0.0) and would send
// all traffic through the interface.
std::optional<netaddr::Ipv4Network> RouteNetwork(const RoutePattern& pattern, std::string_view line) {
  const std::optional<RouteLine> route = pattern.Match(line);
  if (!route) return std::nullopt;
  const Result<netaddr::Prefix> prefix = ConvertRouteLine(route->network, route->mask);
  if (prefix.error) return std::nullopt;
  std::optional<netaddr::Ipv4Network> network = prefix.value.AsIpv4Network();
  if (network && network->length == 0) return std::nullopt;
  return network;
}

}  // namespace

bool IsUrlSource(std::string_view source) {
  return StartsWithNoCase(source, "http://") || StartsWithNoCase(source, "https://");
}

Result<std::string> ReadRouteSource(const std::string& source, const operation::OperationContext& ctx) {
  if (IsUrlSource(source)) {
    Result<std::string> text;
    const Error error = ctx.RunStep({.kind = operation::StepKind::FetchRouteList, .source = source}, [&] {
      text = DownloadRouteList(source);
      return text.error;
    });
    return {std::move(text.value), error};
  }
  const Result<std::string> path = platform::AbsolutePath(source);
  if (path.error) return {{}, path.error};
  return platform::ReadWholeFile(path.value);
}

SourceRoutes ParseRouteSource(std::string source, std::string_view text) {
  SourceRoutes parsed;
  parsed.preview.source = std::move(source);
  const RoutePattern pattern;
  ForEachLine(text, [&](std::string_view line) {
    ++parsed.preview.lines;
    const std::optional<netaddr::Ipv4Network> network = RouteNetwork(pattern, line);
    if (!network) {
      RecordInvalid(parsed.preview, line);
      return true;
    }
    ++parsed.preview.routeLines;
    parsed.routes.push_back(*network);
    return true;
  });
  return parsed;
}

SourceRoutes LoadRouteSource(const std::string& source, const operation::OperationContext& ctx) {
  Result<std::string> text = ReadRouteSource(source, ctx);
  if (text.error) {
    SourceRoutes failed;
    failed.preview.source = source;
    failed.preview.error = text.error;
    return failed;
  }
  return ParseRouteSource(source, text.value);
}

}  // namespace mirelo::mirelorestapi
