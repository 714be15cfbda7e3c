/*
 * Checks the steps that turn the text of a route list into networks, without a router or files.
 * The text is first cut into lines, the pattern then picks the network and mask texts out of a
 * line, and the conversion turns the two into a prefix. The pattern is looser than the conversion:
 * it lets malformed addresses and masks through, and the conversion refuses them with an error
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/mirelorestapi/ip/route_conversion.h"
#include "mirelo/mirelorestapi/ip/route_pattern.h"

namespace mirelo::mirelorestapi {
namespace {

using namespace std::string_literals;

struct MaskCase {
  const char* mask;
  int length;
  const char* error;
};

class MaskToCidrTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskToCidrTest, GivesThePrefixLengthOrInvalidIp) {
  const MaskCase& c = GetParam();
  const Result<int> result = maskToCIDR(c.mask);
  EXPECT_EQ(result.value, c.length);
  EXPECT_EQ(result.error.Text(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskToCidrTest,
    ::testing::Values(MaskCase{"255.255.255.0", 24, ""}, MaskCase{"255.255.128.0", 17, ""},
                      MaskCase{"255.255.255.255", 32, ""}, MaskCase{"255.255.255.254", 31, ""},
                      MaskCase{"128.0.0.0", 1, ""}, MaskCase{"0.0.0.0", 0, ""},
                      // Not a run of ones followed by zeros: 0, and no error.
                      MaskCase{"255.0.255.0", 0, ""}, MaskCase{"255.255.255.1", 0, ""},
                      MaskCase{"0.255.255.255", 0, ""},
                      // IPv6 text is an address; only an IPv4-mapped one has a 4-byte form.
                      MaskCase{"::ffff:255.255.255.0", 24, ""}, MaskCase{"::1", 0, ""},
                      MaskCase{"fe80::1%eth0", 0, "invalid IP"}, MaskCase{"255.255.255.256", 0, "invalid IP"},
                      MaskCase{"255.255.255.00", 0, "invalid IP"},
                      MaskCase{"255.255.255.0123", 0, "invalid IP"},
                      MaskCase{"255,255,255,0", 0, "invalid IP"}, MaskCase{"", 0, "invalid IP"}));

// The converted network is compared only when no error is expected, so the failing rows leave it
// empty.
struct ConversionCase {
  const char* network;
  const char* mask;
  netaddr::Ipv4Network converted;
  const char* error;
};

class ConvertRouteLineTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertRouteLineTest, ClearsHostBitsOrNamesThePrefixText) {
  const ConversionCase& c = GetParam();
  const Result<netaddr::Prefix> result = ConvertRouteLine(c.network, c.mask);
  EXPECT_EQ(result.error.Text(), c.error);
  if (!result.error) {
    EXPECT_EQ(result.value.AsIpv4Network(), c.converted);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Routes, ConvertRouteLineTest,
    ::testing::Values(ConversionCase{"10.1.2.3", "255.0.0.0", {0x0A000000, 8}, ""},
                      ConversionCase{"192.168.1.77", "255.255.255.255", {0xC0A8014D, 32}, ""},
                      ConversionCase{"10.1.2.3", "255.0.255.0", {0, 0}, ""},
                      ConversionCase{"1,2,3,4", "255.255.255.0", {}, "invalid CIDR address: 1,2,3,4/24"},
                      ConversionCase{"010.0.0.0", "255.0.0.0", {}, "invalid CIDR address: 010.0.0.0/8"},
                      ConversionCase{"1234567", "255.0.255.0", {}, "invalid CIDR address: 1234567/0"},
                      // The mask is converted first, so its error wins.
                      ConversionCase{"1,2,3,4", "255.255.255.00", {}, "invalid IP"}));

TEST(ConvertRouteLineTest, ReplacesBytesThatAreNotUtf8InTheErrorText) {
  // The literal is split because a hex escape takes in all hex digits that follow: "\xff2" would
  // be read as one escape. Each of the two invalid bytes is replaced by its own U+FFFD.
  const Result<netaddr::Prefix> result = ConvertRouteLine(
      "1\xff"
      "2\xfe"
      "3.4",
      "255.0.0.0");
  EXPECT_EQ(result.error.Text(), "invalid CIDR address: 1\uFFFD2\uFFFD3.4/8");
}

// The line is a std::string because one case contains NUL bytes, at which a plain C string would
// end.
struct LineCase {
  std::string line;
  bool isRoute;
  const char* network;
  const char* mask;
};

class RoutePatternTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(RoutePatternTest, FindsTheLeftmostRouteAnywhereInTheLine) {
  const LineCase& c = GetParam();
  const RoutePattern pattern;
  const std::optional<RouteLine> route = pattern.Match(c.line);
  // This has to be an ASSERT: going on after a mismatch could read a route that isn't there.
  ASSERT_EQ(route.has_value(), c.isRoute) << c.line;
  if (!route) return;
  EXPECT_EQ(route->network, c.network);
  EXPECT_EQ(route->mask, c.mask);
}

// The words must be separated by exactly one space, so a double space, a tab or an option in
// between means no match. Text before the route doesn't matter, not even rem or a byte order mark.
// The last case has a NUL after each character, as UTF-16 text would, which breaks up the words;
// its s suffix keeps the string from ending at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Lines, RoutePatternTest,
    ::testing::Values(
        LineCase{"route ADD 10.1.2.3 MASK 255.0.0.0 192.168.1.1\r", true, "10.1.2.3", "255.0.0.0"},
        LineCase{"route add 1.2.3.0 mask 255.255.255.0 0.0.0.0", true, "1.2.3.0", "255.255.255.0"},
        LineCase{"ROUTE ADD 1.2.3.0 MASK 255.255.255.0", true, "1.2.3.0", "255.255.255.0"},
        LineCase{"Route Add 1.2.3.0 Mask 255.255.255.0", true, "1.2.3.0", "255.255.255.0"},
        // Simple case folding: the Kelvin sign folds to k.
        LineCase{"route add 1.2.3.0 mas\u212A 255.255.255.0", true, "1.2.3.0", "255.255.255.0"},
        LineCase{"route ADD 10.0.0.0 MASK 255.0.0.0 192.168.1.1 METRIC 5 IF 3", true, "10.0.0.0",
                 "255.0.0.0"},
        LineCase{"rem route ADD 1.2.3.0 MASK 255.255.255.0", true, "1.2.3.0", "255.255.255.0"},
        LineCase{":: route ADD 1.2.3.0 MASK 255.255.255.0", true, "1.2.3.0", "255.255.255.0"},
        LineCase{"\xEF\xBB\xBFroute ADD 1.2.3.0 MASK 255.255.255.0", true, "1.2.3.0", "255.255.255.0"},
        LineCase{"route ADD 1,2,3,4 MASK 255.255.255.0", true, "1,2,3,4", "255.255.255.0"},
        LineCase{"route ADD 1234567 MASK 255.255.255.0", true, "1234567", "255.255.255.0"},
        LineCase{"route ADD 10.0.0.0 MASK 255.255.255.0123", true, "10.0.0.0", "255.255.255.0123"},
        LineCase{"route ADD 10.0.0.0 MASK 255.255.255.0 192.168.1.1", true, "10.0.0.0", "255.255.255.0"},
        LineCase{"route ADD 1.1.1.1 MASK 255.255.255.255 route ADD 2.2.2.2 MASK 255.0.0.0", true, "1.1.1.1",
                 "255.255.255.255"},
        LineCase{"route  ADD 10.0.0.0 MASK 255.0.0.0", false, "", ""},
        LineCase{"route\tADD 10.0.0.0 MASK 255.0.0.0", false, "", ""},
        LineCase{"route -p ADD 10.0.0.0 MASK 255.0.0.0", false, "", ""},
        LineCase{"route ADD 10.0.0.0/8 MASK 255.0.0.0", false, "", ""},
        // Seven characters are enough for four digit runs: the conversion refuses this mask later.
        LineCase{"route ADD 10.0.0.0 MASK 255.0.0", true, "10.0.0.0", "255.0.0"},
        LineCase{"route ADD 10.0.0.0 MASK 255.0", false, "", ""}, LineCase{"@echo off", false, "", ""},
        LineCase{"pause\r", false, "", ""}, LineCase{"\r", false, "", ""},
        LineCase{
            "r\0o\0u\0t\0e\0 \0A\0D\0D\0 \0001\0.\0002\0.\0003\0.\0004\0 \0M\0A\0S\0K\0 \0002\0005\0005\0.\0"s,
            false, "", ""}));

// Copies each piece into a string of its own and returns true each time, so the walk goes on to
// the end of the text.
std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

TEST(ForEachLineTest, CutsAtLineFeedsOnlyAndPassesOverEmptyPieces) {
  using Lines = std::vector<std::string>;
  // A carriage return stays at the end of its line, so the route pattern has to cope with it.
  EXPECT_EQ(LinesOf("route ADD 10.1.2.3 MASK 255.0.0.0 192.168.1.1\r\npause\r\n"),
            (Lines{"route ADD 10.1.2.3 MASK 255.0.0.0 192.168.1.1\r", "pause\r"}));
  EXPECT_EQ(LinesOf("a\n\n\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(LinesOf("one piece\rwith a lone carriage return"),
            (Lines{"one piece\rwith a lone carriage return"}));
  // The first piece holds a carriage return and is therefore not empty. Only the piece between the
  // two line feeds is dropped.
  EXPECT_EQ(LinesOf("\r\n\n"), (Lines{"\r"}));
  EXPECT_EQ(LinesOf(""), Lines{});
  EXPECT_EQ(LinesOf("\n"), Lines{});
}

TEST(ForEachLineTest, StopsWhenTheVisitorSaysSo) {
  int visited = 0;
  // The visitor returns true for "a" and false for "b", so "c" is not visited and the count stays
  // at 2.
  ForEachLine("a\nb\nc", [&](std::string_view) { return ++visited < 2; });
  EXPECT_EQ(visited, 2);
}

}  // namespace
}  // namespace mirelo::mirelorestapi
