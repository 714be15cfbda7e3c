/*
 * Turns a route source, given as a URL or a file path, into text and then into routes with a
 * preview of what was read. LoadRouteSource runs the whole path: ReadRouteSource chooses between
 * download and file by the prefix, and ParseRouteSource cuts the text and fills the counters. A
 * read failure travels as an error value and ends in preview.error without reaching the parser.
 */
#include "mirelo/mirelorestapi/ip/route_source.h"

#include <algorithm>
#include <cctype>

#include "mirelo/mirelorestapi/ip/route_list.h"
#include "mirelo/platform/files.h"

namespace mirelo::mirelorestapi {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

bool IsUrlSource(std::string_view source) {
  return StartsWithNoCase(source, "http://") || StartsWithNoCase(source, "https://");
}

Result<std::string> FetchRouteList(const std::string& url, const operation::OperationContext& ctx,
                                   std::chrono::milliseconds timeout) {
  Result<std::string> text;
  // The lambda gives RunStep only the error; the text leaves through the captured variable, which
  // is why that is declared outside.
  const Error error = ctx.RunStep({.kind = operation::StepKind::FetchRouteList, .source = url}, [&] {
    text = DownloadRouteList(url, ctx.Stop(), timeout);
    return text.error;
  });
  return {std::move(text.value), error};
}

Result<std::string> ReadRouteSource(const std::string& source, const operation::OperationContext& ctx,
                                    RouteListDownloads* downloads) {
  if (IsUrlSource(source)) return downloads ? downloads->Fetch(source, ctx) : FetchRouteList(source, ctx);
  const Result<std::string> path = platform::AbsolutePath(source);
  if (path.error) return {{}, path.error};
  return platform::ReadWholeFile(path.value);
}

SourceRoutes ParseRouteSource(std::string source, std::string_view text) {
  SourceRoutes parsed;
  RouteListReader reader(text, BadRouteLine::IsInvalid);
  while (const std::optional<ListedRoute> route = reader.Next()) parsed.routes.push_back(*route->network);
  // `covered` and `fresh` keep their 0 here, since parsing does not know the routes of the
  // interface.
  SourcePreview& preview = parsed.preview;
  preview.source = std::move(source);
  preview.lines = reader.Lines();
  preview.routeLines = reader.RouteLines();
  preview.invalidLines = reader.Invalid().Count();
  preview.shownInvalidLines = reader.Invalid().Shown();
  return parsed;
}

SourceRoutes LoadRouteSource(const std::string& source, const operation::OperationContext& ctx,
                             RouteListDownloads* downloads) {
  Result<std::string> text = ReadRouteSource(source, ctx, downloads);
  if (text.error) {
    SourceRoutes failed;
    failed.preview.source = source;
    failed.preview.error = text.error;
    return failed;
  }
  return ParseRouteSource(source, text.value);
}

}  // namespace mirelo::mirelorestapi
