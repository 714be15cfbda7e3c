/*
 * Finds headers by name and builds the status text of a reply. FindHeader walks the list in order
 * and leaves the comparison of names to SameHeaderName, while StatusText falls back on a fixed
 * table of phrases when the caller brings none.
 */
#include "mirelo/http/message.h"

#include <fmt/format.h>
#include <strings.h>

#include <map>

namespace mirelo::http {
namespace {

// The views point at string literals, so they stay valid for the whole run. A code outside the
// table gives an empty view, which StatusText takes as "no phrase known".
std::string_view StandardReason(long code) {
  static const std::map<long, std::string_view> kReasons = {{200, "OK"},
                                                            {201, "Created"},
                                                            {202, "Accepted"},
                                                            {204, "No Content"},
                                                            {301, "Moved Permanently"},
                                                            {302, "Found"},
                                                            {303, "See Other"},
                                                            {304, "Not Modified"},
                                                            {307, "Temporary Redirect"},
                                                            {308, "Permanent Redirect"},
                                                            {400, "Bad Request"},
                                                            {401, "Unauthorized"},
                                                            {403, "Forbidden"},
                                                            {404, "Not Found"},
                                                            {405, "Method Not Allowed"},
                                                            {408, "Request Timeout"},
                                                            {413, "Request Entity Too Large"},
                                                            {429, "Too Many Requests"},
                                                            {500, "Internal Server Error"},
                                                            {502, "Bad Gateway"},
                                                            {503, "Service Unavailable"},
                                                            {504, "Gateway Timeout"}};
  const auto found = kReasons.find(code);
  return found == kReasons.end() ? std::string_view() : found->second;
}

}  // namespace

bool SameHeaderName(std::string_view left, std::string_view right) {
  // The sizes are compared first because a string view need not end in a null character: the one
  // length given to strncasecmp has to hold for both.
  return left.size() == right.size() && strncasecmp(left.data(), right.data(), left.size()) == 0;
}

std::optional<std::string> FindHeader(const Headers& headers, std::string_view name) {
  for (const Header& header : headers) {
    // The value is copied, so the result outlives the list. A header that is present but blank
    // gives an empty string, not nullopt.
    if (SameHeaderName(header.name, name)) return header.value;
  }
  return std::nullopt;
}

std::string StatusText(long code, std::string_view reason) {
  // A phrase from the caller wins over the table. With an empty one, 404 becomes "404 Not Found",
  // and 599, which the table lacks, becomes "599" with no trailing space.
  if (reason.empty()) reason = StandardReason(code);
  if (reason.empty()) return std::to_string(code);
  return fmt::format("{} {}", code, reason);
}

}  // namespace mirelo::http
