// The route pattern reads its two groups off the whole match instead of asking RE2 for them. This
// checks, on many generated lines full of near misses, that the groups are exactly those RE2 reports.

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <array>
#include <random>

#include "mirelo/mirelorestapi/ip/route_pattern.h"

namespace mirelo::mirelorestapi {
namespace {

template <std::size_t N>
const char* Pick(const std::array<const char*, N>& choices, std::mt19937& random) {
  return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Digit runs with single characters between them: mostly four runs, sometimes three or five, the
// characters including spaces, digits, letters, multi-byte and invalid bytes.
std::string DottedDigits(std::mt19937& random) {
  constexpr std::array<const char*, 6> kRuns = {"1", "25", "255", "0", "0123", "4567"};
  constexpr std::array<const char*, 10> kBetween = {".", ".", ".",        ",",    " ",
                                                    "5", "x", "\xC3\xA9", "\xFF", "\t"};
  const int runs = std::uniform_int_distribution<int>(3, 5)(random);
  std::string text = Pick(kRuns, random);
  for (int run = 1; run < runs; ++run) text += std::string(Pick(kBetween, random)) + Pick(kRuns, random);
  return text;
}

std::string RandomLine(std::mt19937& random) {
  constexpr std::array<const char*, 6> kBefore = {"",          "rem ", "\xEF\xBB\xBF", "route ADD 1 ",
                                                  "route -p ", "x"};
  constexpr std::array<const char*, 6> kRouteAdd = {"route ADD ",  "ROUTE add ", "Route Add ",
                                                    "route  ADD ", "route ADD",  "route\tADD "};
  constexpr std::array<const char*, 8> kMask = {" MASK ",  " mask ", " MAS\u212A ", " ma\u017Fk ",
                                                "  MASK ", " MASK",  "MASK ",       " MASK  "};
  constexpr std::array<const char*, 6> kAfter = {
      "", "\r", " 0.0.0.0", " MASK 1.2.3.4", "1", " METRIC 5 IF 3"};
  return std::string(Pick(kBefore, random)) + Pick(kRouteAdd, random) + DottedDigits(random) +
         Pick(kMask, random) + DottedDigits(random) + Pick(kAfter, random);
}

TEST(RoutePatternAgreementTest, TheGroupsAreThoseRe2Reports) {
  const re2::RE2 reference{re2::StringPiece(kRoutePattern)};
  const RoutePattern pattern;
  std::mt19937 random(7);
  int matches = 0;
  for (int round = 0; round < 100'000; ++round) {
    const std::string line = RandomLine(random);
    re2::StringPiece network;
    re2::StringPiece mask;
    const bool expected = re2::RE2::PartialMatch(line, reference, &network, &mask);
    const std::optional<RouteLine> route = pattern.Match(line);
    ASSERT_EQ(route.has_value(), expected) << line;
    if (!route) continue;
    ++matches;
    ASSERT_EQ(route->network.data(), network.data()) << line;
    ASSERT_EQ(route->network.size(), network.size()) << line;
    ASSERT_EQ(route->mask.data(), mask.data()) << line;
    ASSERT_EQ(route->mask.size(), mask.size()) << line;
  }
  EXPECT_GT(matches, 10'000);
}

}  // namespace
}  // namespace mirelo::mirelorestapi
