#include "mirelo/mirelorestapi/ip/route_pattern.h"

#include <re2/re2.h>

namespace mirelo::mirelorestapi {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the two groups off a whole match of the pattern. Asking RE2 for the group positions costs
// about three times as much as asking for the match alone, and the groups follow from the match:
//  - it starts with "route ADD ": ten bytes, as none of these letters has a non-ASCII case variant;
//  - the first group is digit runs with single characters between them, so every non-digit in it is
//    followed by a digit; the first space after those ten bytes that is not followed by a digit is
//    therefore the space before MASK;
//  - " MASK " holds no digit (in any case, the long s and the Kelvin sign included), so the second
//    group starts at the first digit after that space and runs to the end of the match.
RouteLine SplitMatch(std::string_view match) {
  constexpr std::size_t kRouteAddLength = 10;
  std::size_t separator = kRouteAddLength;
  while (match[separator] != ' ' || IsDigit(match[separator + 1])) ++separator;
  std::size_t mask = separator + 1;
  while (!IsDigit(match[mask])) ++mask;
  return {match.substr(kRouteAddLength, separator - kRouteAddLength), match.substr(mask)};
}

}  // namespace

RoutePattern::RoutePattern() : compiled_(std::make_unique<re2::RE2>(re2::StringPiece(kRoutePattern))) {}

RoutePattern::~RoutePattern() = default;

std::optional<RouteLine> RoutePattern::Match(std::string_view line) const {
  re2::StringPiece match;
  if (!compiled_->Match(re2::StringPiece(line.data(), line.size()), 0, line.size(), re2::RE2::UNANCHORED,
                        &match, 1)) {
    return std::nullopt;
  }
  return SplitMatch({match.data(), match.size()});
}

}  // namespace mirelo::mirelorestapi
