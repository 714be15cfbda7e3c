/*
 * Checks how PlanRoutesFromText turns a route list into "ip route" commands for one tunnel. Each
 * test passes a text and a routing table through PlanQuietly, then looks at the three ways a line
 * can show up: as a command in the plan, as a member of the invalid-line error, or as text on the
 * console. An invalid line lets the walk go on, while a route line that cannot be converted ends
 * it.
 */
#include "mirelo/mirelorestapi/ip/route_plan.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mirelo/mirelorestapi/ip/route_coverage.h"
#include "mirelo/mirelospinner/console_progress.h"

namespace mirelo::mirelorestapi {
namespace {

using namespace std::string_literals;

constexpr const char* kTunnel = "Wireguard0";

// Keeps order and duplicates, so comparisons also prove that a repeated route is planned twice.
std::vector<std::string> CommandTexts(const RouteListPlan& plan) {
  std::vector<std::string> texts;
  for (const auto& command : plan.commands) texts.push_back(command.Parse);
  return texts;
}

// The same tunnel goes to the planner and to the coverage, so table entries of other interfaces
// hide nothing. Output is captured from just before the call until just after it, and a second
// capture must not start in between.
Result<RouteListPlan> PlanQuietly(std::string_view text, const mirelocache::RoutingTable& table,
                                  std::string* output) {
  mirelospinner::ConsoleProgress console;
  ::testing::internal::CaptureStdout();
  Result<RouteListPlan> plan = PlanRoutesFromText(text, kTunnel, InterfaceCoverage(table, kTunnel),
                                                  operation::OperationContext(console));
  *output = ::testing::internal::GetCapturedStdout();
  return plan;
}

TEST(PlanRoutesFromTextTest, KeepsNewRoutesInOrderAndRecordsInvalidLines) {
  const std::string text =
      "@echo off\r\n"
      "route ADD 10.20.0.0 MASK 255.255.0.0 0.0.0.0\r\n"  // covered by 10.0.0.0/8
      "route ADD 192.168.7.0 MASK 255.255.255.0 0.0.0.0\r\n"
      "\r\n"
      "route ADD 192.168.7.0 MASK 255.255.255.0 0.0.0.0\r\n"  // repeated: sent again
      "route add 1.2.3.4 mask 255.255.255.255\n"
      "pause\r\n";
  std::string console;
  const Result<RouteListPlan> plan =
      PlanQuietly(text, {{"10.0.0.0/8", kTunnel}, {"1.2.3.0/24", "Wireguard1"}}, &console);

  ASSERT_FALSE(plan.error) << plan.error.Text();
  EXPECT_TRUE(plan.value.hasRouteLines);
  EXPECT_EQ(CommandTexts(plan.value),
            (std::vector<std::string>{"ip route 192.168.7.0 255.255.255.0 Wireguard0 auto",
                                      "ip route 192.168.7.0 255.255.255.0 Wireguard0 auto",
                                      "ip route 1.2.3.4 255.255.255.255 Wireguard0 auto"}));
  // The error joins its members with "; ", in file order, and quotes each line with the carriage
  // return it had before the line feed.
  EXPECT_EQ(plan.value.invalidLines.Text(),
            "line has invalid format: '@echo off\r'; line has invalid format: '\r'; line has invalid format: "
            "'pause\r'");
  const std::string regexpLine =
      "      \u25aa It doesn't satisfy regexp: '(?i)route ADD (\\d+.\\d+.\\d+.\\d+) MASK "
      "(\\d+.\\d+.\\d+.\\d+)'\n";
  EXPECT_EQ(console, "      \u25aa Skipping line with invalid format: '@echo off\r'\n" + regexpLine +
                         "      \u25aa Skipping line with invalid format: '\r'\n" + regexpLine +
                         "      \u25aa Skipping line with invalid format: 'pause\r'\n" + regexpLine);
}

TEST(PlanRoutesFromTextTest, TheFirstConversionFailureEndsTheWalkWithThatErrorAlone) {
  const std::string text =
      "bad line\n"
      "route ADD 1.0.0.0 MASK 255.0.0.0\n"
      "route ADD 2.0.0.0 MASK 255.0.0.0\n"
      "route ADD 3.0.0.0 MASK 255.0.0.0\n"
      "route ADD 4.0.0.0 MASK 255.0.0.00\n"
      "never read\n";
  std::string console;
  const Result<RouteListPlan> plan = PlanQuietly(text, {}, &console);

  EXPECT_EQ(plan.error.Text(), "invalid IP");
  // Routes planned before the failure must not reach the caller. The console, written during the
  // walk, still names the first bad line and never gets to the last one.
  EXPECT_TRUE(plan.value.commands.empty());
  EXPECT_NE(console.find("'bad line'"), std::string::npos);
  EXPECT_EQ(console.find("never read"), std::string::npos);
}

TEST(PlanRoutesFromTextTest, AUtf16FileHasNoRouteLineAndItsErrorsStayValidUtf8) {
  std::string text;
  for (const unsigned char c : std::string("\xFF\xFEroute ADD 1.2.3.0 MASK 255.255.255.0\r\npause\r\n")) {
    text += static_cast<char>(c);
    // Turns "r", "o" into "r\0", "o\0". With a zero between the letters the pattern finds no
    // route, although the text looks like one in an editor.
    if (text.size() > 2) text += '\0';  // after the byte-order mark, every character takes two bytes
  }
  std::string console;
  const Result<RouteListPlan> plan = PlanQuietly(text, {}, &console);

  ASSERT_FALSE(plan.error);
  EXPECT_FALSE(plan.value.hasRouteLines);
  EXPECT_TRUE(plan.value.commands.empty());
  ASSERT_EQ(plan.value.invalidLines.Members().size(), 3u);  // both lines, and the lone zero byte at the end
  // Needs the s suffix, since the expected text has zero bytes inside; without it only the part
  // before the first zero would be compared.
  EXPECT_TRUE(plan.value.invalidLines.Text().starts_with("line has invalid format: '\uFFFD\uFFFDr\0o\0"s));
  // The JSON library refuses invalid UTF-8 when it writes, so a raw 0xFF or 0xFE left in the error
  // would throw here.
  EXPECT_NO_THROW((void)nlohmann::json(plan.value.invalidLines.Text()).dump());
}

TEST(PlanRoutesFromTextTest, ManyInvalidLinesShowTheFirstTwentyAndCountTheRest) {
  std::string text;
  for (int line = 0; line < 5000; ++line) text += "junk " + std::to_string(line) + "\n";
  std::string console;
  const Result<RouteListPlan> plan = PlanQuietly(text, {}, &console);

  const std::vector<Error>& members = plan.value.invalidLines.Members();
  // Members 0 to 19 quote "junk 0" to "junk 19"; member 20 stands for the other 4980 lines, which
  // keeps the error short for a file that is no route list.
  ASSERT_EQ(members.size(), 21u);
  for (int line = 0; line < 20; ++line) {
    ASSERT_EQ(members[line].Text(), "line has invalid format: 'junk " + std::to_string(line) + "'");
  }
  EXPECT_EQ(members.back().Text(), "and 4980 more invalid lines");
}

TEST(PlanRoutesFromTextTest, AHugeInvalidLineIsQuotedByItsBeginning) {
  std::string console;
  // A text of 1 MiB with no line feed is a single line, and the quote must not grow with it.
  const Result<RouteListPlan> plan = PlanQuietly(std::string(1 << 20, 'x'), {}, &console);

  EXPECT_EQ(plan.value.invalidLines.Text(), "line has invalid format: '" + std::string(80, 'x') + "...'");
}

TEST(PlanRoutesFromTextTest, AnEmptyTextHasNothing) {
  std::string console;
  // Neither line holds a character, so nothing is reported, yet hasRouteLines stays false, which
  // lets a caller tell this from a list whose routes are all covered.
  const Result<RouteListPlan> plan = PlanQuietly("\n\n", {}, &console);
  EXPECT_FALSE(plan.error);
  EXPECT_FALSE(plan.value.hasRouteLines);
  EXPECT_FALSE(plan.value.invalidLines);
  EXPECT_TRUE(console.empty());
}

}  // namespace
}  // namespace mirelo::mirelorestapi
